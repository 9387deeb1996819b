#include "editors/file_json.h"

#include <exception>

namespace {

constexpr const char* kNotJson = "Текст файла не является JSON";
constexpr const char* kTooDeep = "Вложенность данных в файле больше ";

// Thrown out of the parser's callback to stop at the first level too deep.
struct TTooDeep {};

}  // namespace

bool ParseFileJson(std::string_view text, TFileJson& value, std::string* problem) {
  // The parser itself keeps its levels on a heap stack; the callback stops it
  // before the value under construction gets deeper than the limit.
  const TFileJson::parser_callback_t limit = [](int depth, TFileJson::parse_event_t event,
                                                TFileJson&) {
    const bool opens = event == TFileJson::parse_event_t::object_start ||
                       event == TFileJson::parse_event_t::array_start;
    if (opens && depth >= kMaxJsonNesting) throw TTooDeep{};
    return true;
  };
  std::string why;
  try {
    value = TFileJson::parse(text.begin(), text.end(), limit);
    return true;
  } catch (const TTooDeep&) {
    why = kTooDeep + std::to_string(kMaxJsonNesting) + " уровней";
  } catch (const TFileJson::parse_error& e) {
    why = std::string(kNotJson) + " (ошибка около байта " + std::to_string(e.byte) + ")";
  } catch (const std::exception&) {
    why = kNotJson;
  }
  if (problem != nullptr) *problem = why;
  return false;
}
