#include "editors/file_json.h"

#include <exception>
#include <set>
#include <vector>

#include "editors/cp1251.h"

namespace {

constexpr const char* kNotJson = "Текст файла не является JSON";
constexpr const char* kTooDeep = "Вложенность данных в файле больше ";

// Thrown out of the parser's callback to stop at the first level too deep.
struct TTooDeep {};

// Thrown out of the parser's callback at a key its object already has.
struct TRepeatedKey {
  std::string Key;
};

std::string RepeatedKeyText(std::string_view key) {
  return "Ключ «" + VisibleText(key) + "» повторяется в файле";
}

}  // namespace

bool ParseFileJson(std::string_view text, TFileJson& value, std::string* problem) {
  // The parser itself keeps its levels on a heap stack; the callback stops it
  // before the value under construction gets deeper than the limit. The
  // parser would let the last of two equal keys win without a word: which of
  // them the author meant is unknown, so the text is refused. The keys of
  // every object open at the moment, innermost last.
  std::vector<std::set<std::string, std::less<>>> keys;
  const TFileJson::parser_callback_t check = [&keys](int depth, TFileJson::parse_event_t event,
                                                     TFileJson& parsed) {
    using TEvent = TFileJson::parse_event_t;
    const bool opens = event == TEvent::object_start || event == TEvent::array_start;
    if (opens && depth >= kMaxJsonNesting) throw TTooDeep{};
    if (event == TEvent::object_start) keys.emplace_back();
    if (event == TEvent::object_end) keys.pop_back();
    if (event == TEvent::key && !keys.back().insert(parsed.get_ref<const std::string&>()).second)
      throw TRepeatedKey{parsed.get<std::string>()};
    return true;
  };
  std::string why;
  try {
    value = TFileJson::parse(text.begin(), text.end(), check);
    return true;
  } catch (const TTooDeep&) {
    why = kTooDeep + std::to_string(kMaxJsonNesting) + " уровней";
  } catch (const TRepeatedKey& repeated) {
    why = RepeatedKeyText(repeated.Key);
  } catch (const TFileJson::parse_error& e) {
    why = std::string(kNotJson) + " (ошибка около байта " + std::to_string(e.byte) + ")";
  } catch (const std::exception&) {
    why = kNotJson;
  }
  if (problem != nullptr) *problem = why;
  return false;
}

std::string ObjectNumber(const std::string& json) {
  TFileJson object;
  if (!ParseFileJson(json, object) || !object.is_object()) return {};
  for (const char* key : kObjectKeys) {
    const auto found = object.find(key);
    if (found == object.end()) continue;
    return found->is_string() ? found->get<std::string>() : found->dump();
  }
  return {};
}
