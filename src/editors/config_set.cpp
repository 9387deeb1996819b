#include "editors/config_set.h"

#include <charconv>
#include <cstdint>

#include "editors/file_json.h"

namespace {

using TJson = TFileJson;

[[noreturn]] void Refuse(const std::string& setting, const std::string& why) {
  throw TSettingError(setting, why);
}

// The member `path` names in `root` ("zone[2].typ": member, element, member);
// refused when any step is missing.
TJson& Member(TJson& root, const std::string& path, const std::string& setting) {
  if (path.empty() || path[0] == '[' || path[0] == '.') Refuse(setting, "не указан ключ");
  TJson* at = &root;
  std::string walked;  // the part of the path found so far, for the message
  std::size_t i = 0;
  while (i < path.size()) {
    // An unused zone of the KX-8x files is null: there is nothing in it to set.
    if (at->is_null()) Refuse(setting, "в файле " + walked + " пусто (null)");
    if (path[i] == '[') {
      const std::size_t close = path.find(']', i);
      std::size_t index = 0;
      const char* first = path.data() + i + 1;
      const char* last = path.data() + (close == std::string::npos ? i + 1 : close);
      const auto [end, error] = std::from_chars(first, last, index);
      if (close == std::string::npos || first == last || end != last || error != std::errc())
        Refuse(setting, "номер элемента пишется так: КЛЮЧ[0], КЛЮЧ[1]...");
      if (!at->is_array()) Refuse(setting, "в файле " + walked + " - не массив");
      if (index >= at->size())
        Refuse(setting, "в файле в массиве " + walked + " элементов " + std::to_string(at->size()) +
                            ", элемента [" + std::to_string(index) + "] нет");
      at = &(*at)[index];
      walked += path.substr(i, close + 1 - i);
      i = close + 1;
      continue;
    }
    if (i > 0 && path[i] != '.') Refuse(setting, "после ] идёт [номер] или .ПОЛЕ");
    const std::size_t start = i > 0 ? i + 1 : 0;
    const std::size_t end = path.find_first_of("[.", start);
    const std::string name = path.substr(start, end - start);
    if (name.empty()) Refuse(setting, "не указан ключ");
    if (!at->is_object()) Refuse(setting, "в файле " + walked + " - не объект");
    const auto found = at->find(name);
    walked += (i > 0 ? "." : "") + name;
    if (found == at->end()) Refuse(setting, "в файле нет ключа " + walked);
    at = &*found;
    i = end == std::string::npos ? path.size() : end;
  }
  return *at;
}

// Puts `value` into the number `member` as a number of its kind (a file's
// numbers are whole); false, and `member` as it was, when it is not one.
template <typename TNumber>
bool PutNumber(const std::string& value, TJson& member) {
  const char* first = value.data();
  const char* last = first + value.size();
  TNumber number{};
  const auto [end, error] = std::from_chars(first, last, number);
  if (first == last || end != last || error != std::errc()) return false;
  member = number;
  return true;
}

// A number outside what the field may hold would be clamped by the file's
// own reading, and the device would get a value nobody asked for: refused,
// naming the bounds (the editor's file layout gives them).
void CheckBounds(const TJson& member, const std::string& path, const std::string& value,
                 const std::string& setting, const IKXConfig* editor) {
  if (editor == nullptr || !member.is_number_integer()) return;
  const std::int64_t number = member.get<std::int64_t>();
  for (const TFieldFacts& field : editor->Fields()) {
    if (field.Key != path) continue;
    const TSpinRange r = field.Range;
    if (field.Kind == TFieldKind::Number && (number < r.Min || number > r.Max))
      Refuse(setting, "в файле " + path + " - число от " + std::to_string(r.Min) + " до " +
                          std::to_string(r.Max) + ", а не «" + value + "»");
    if (field.Kind == TFieldKind::Choice && (number < r.Min || number > r.Max))
      Refuse(setting, "в файле " + path + " - номер пункта списка от 0 до " +
                          std::to_string(r.Max) + " (-1 - не выбран), а не «" + value + "»");
    return;
  }
}

void Apply(TJson& root, const std::string& setting, const IKXConfig* editor) {
  const std::size_t eq = setting.find('=');
  const std::string path = setting.substr(0, eq);
  const std::string value = setting.substr(eq + 1);
  TJson& member = Member(root, path, setting);
  switch (member.type()) {
    case TJson::value_t::string: {
      const TShownForm* form = editor != nullptr ? editor->FormOf(path) : nullptr;
      if (form == nullptr) {
        member = value;
        return;
      }
      std::string file, problem;
      if (!form->File(value, file, problem)) Refuse(setting, problem);
      member = file;
      return;
    }
    case TJson::value_t::boolean:
      if (value != "true" && value != "false")
        Refuse(setting, "в файле " + path + " - true или false, а не «" + value + "»");
      member = value == "true";
      return;
    case TJson::value_t::number_integer:
    case TJson::value_t::number_unsigned:
    case TJson::value_t::number_float:
      if (!(member.is_number_float() ? PutNumber<double>(value, member)
                                     : PutNumber<std::int64_t>(value, member)))
        Refuse(setting, "в файле " + path + " - число, а не «" + value + "»");
      CheckBounds(member, path, value, setting, editor);
      return;
    case TJson::value_t::array:
      Refuse(setting, "в файле " + path + " - массив: укажите элемент, " + path + "[0]");
    case TJson::value_t::object:
      Refuse(setting, "в файле " + path + " - объект: укажите поле, " + path + ".ПОЛЕ");
    default:
      Refuse(setting, "в файле " + path + " пусто (null)");
  }
}

}  // namespace

std::string ApplySettings(const std::string& text, const std::vector<std::string>& settings,
                          const IKXConfig* editor) {
  if (settings.empty()) return text;
  // Read as every file is read (nesting limit, repeated keys): what is no
  // configuration file is left to the file's usual check to refuse.
  TJson root;
  if (!ParseFileJson(text, root) || !root.is_object()) return text;
  for (const std::string& setting : settings) Apply(root, setting, editor);
  return root.dump(2, ' ', true);
}
