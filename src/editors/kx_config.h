// The contract between the main window and a device editor.
//
// The main window knows an editor only through IKXConfig. A configuration model
// (no Qt) implements it on its data; the Qt frame implements it by delegating
// to its model.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "editors/field_types.h"

struct TModelCard;

// A file member kept in another form than the pages show it (the SIM PIN,
// scrambled): the two conversions, for what takes or prints the shown form.
struct TShownForm {
  // The shown form of a file's text; false when the text is no such form.
  bool (*Shown)(const std::string& file, std::string& shown);
  // The file's text for a value given as shown; false with a Russian
  // `problem` for one the window would not take.
  bool (*File)(const std::string& shown, std::string& file, std::string& problem);
};

// How the pages edit one value a file keeps.
enum class TFieldKind {
  Flag,    // a switch
  Number,  // a count within its range
  Choice,  // an entry of a list; its range runs from -1 (none)
  Text,    // a text (an address, a phone, a code kept as hexadecimal)
  Codes,   // a list of event codes
};

// One value of a configuration file as the pages edit it: its key as the
// sheet and the labelled diff name it ("period", "phone[2]", "apn.user",
// "zone[8].typ"), what it is, its bounds, and the member of the model's data
// that holds it (for the frame that binds that member, the way to its row).
struct TFieldFacts {
  std::string Key;
  TFieldKind Kind = TFieldKind::Text;
  TSpinRange Range{0, 0};  // Number and Choice only
  const void* Member = nullptr;
};

class IKXConfig {
 public:
  virtual ~IKXConfig() = default;

  // Called once, right after creation: defaults, then the editor variant.
  virtual void Init(int variant) = 0;
  // Fills the editor from a configuration image as the device sent it.
  // Throws (std::exception) for an image it cannot use; nothing is changed then.
  virtual void FromDevice(const std::string& image) = 0;
  // Builds the complete image. Throws TFieldTooLong when a text does not fit
  // its field; no image is produced then.
  virtual std::string ToDevice() = 0;
  // Fills the editor from a configuration file's JSON text; false when the
  // text cannot be applied (never throws). Accepts every text ToJson produces.
  virtual bool FromJson(const std::string& text) = 0;
  // Why the last FromJson failed, in Russian for the technician (naming the
  // file key to blame where there is one); empty when it did not fail.
  virtual std::string JsonError() const { return {}; }
  // The configuration as JSON text; deterministic and free of side effects.
  virtual std::string ToJson() = 0;
  // The configuration as a printed sheet reads it: ToJson, and members for
  // what a file keeps only implied (a switch its file derives from a text).
  virtual std::string SheetJson() { return ToJson(); }
  // Whether the editor's pages show the field of this file key now: a row
  // the variant lacks, or a page or row the data hides, is not shown (and a
  // printed sheet leaves it out).
  virtual bool Shows(std::string_view key) const {
    (void)key;
    return true;
  }
  // The conversions of a file key whose file form is not the one the pages
  // show (a text member); nullptr for every other key.
  virtual const TShownForm* FormOf(std::string_view key) const {
    (void)key;
    return nullptr;
  }
  // The entry texts of a list whose entries the model picks (they differ
  // between flavours of one model); empty where the catalogue has them.
  virtual std::span<const char* const> ItemsOf(std::string_view key) const {
    (void)key;
    return {};
  }
  // Every value the file keeps in the current variant, in file order.
  virtual std::vector<TFieldFacts> Fields() const { return {}; }
  // The value a member of the model's data is, whichever variant keeps it;
  // nothing for a member no file row names.
  virtual std::optional<TFieldFacts> FieldOf(const void* member) const {
    (void)member;
    return std::nullopt;
  }
  // The editor's card (its name, captions, factory); nullptr for an editor
  // without one.
  virtual const TModelCard* ModelCard() const { return nullptr; }
};

// A text that does not fit its image field. The configuration is not written;
// what() tells the technician which field and how many characters it takes.
class TFieldTooLong : public std::runtime_error {
 public:
  // `field` is the field's name as the technician sees it (UTF-8); `limit` is
  // the number of characters the field holds.
  TFieldTooLong(const std::string& field, std::size_t limit)
      : std::runtime_error("Поле «" + field + "» слишком длинное: не более " +
                           std::to_string(limit) + " символов. Конфигурация не записана."),
        FField(field),
        FLimit(limit) {}
  const std::string& Field() const { return FField; }
  std::size_t Limit() const { return FLimit; }

 private:
  std::string FField;
  std::size_t FLimit;
};

// A number typed into a field that the device cannot hold (a port of 70000):
// written, it would arrive as another number. The configuration is not
// written; what() names the field, the value and what the field takes.
class TFieldOutOfRange : public std::runtime_error {
 public:
  TFieldOutOfRange(const std::string& field, const std::string& value, const std::string& range)
      : std::runtime_error("Поле «" + field + "»: значение " + value + " вне диапазона " + range +
                           ". Конфигурация не записана.") {}
};

// A selection left without a choice whose byte the device would read back as
// another entry (a zone's line with nothing chosen reads back as unused, and
// its zone's type with it). The configuration is not written; what() names
// the field as the technician sees it and its file key.
class TFieldNotChosen : public std::runtime_error {
 public:
  // `key` is the file's key ("zoneuse[0]"); `field` the caption, when known.
  explicit TFieldNotChosen(const std::string& key, const std::string& field = {})
      : std::runtime_error("Поле «" + (field.empty() ? key : field + "» (" + key + ")") +
                           (field.empty() ? "» " : " ") +
                           "не выбрано: прибор прочитал бы его как другое значение. "
                           "Конфигурация не записана."),
        FKey(key),
        FField(field) {}
  const std::string& Key() const { return FKey; }
  const std::string& Field() const { return FField; }

 private:
  std::string FKey;
  std::string FField;
};

// "байт" after a count, in the form Russian wants for it.
inline const char* BytesWord(std::size_t count) {
  const std::size_t tens = count % 100;
  const std::size_t ones = count % 10;
  return (tens < 12 || tens > 14) && ones >= 2 && ones <= 4 ? "байта" : "байт";
}

// An image shorter than the model's layout; FromDevice refuses it. what()
// tells the technician how much came and how much the editor needs.
class TImageTooShort : public std::runtime_error {
 public:
  TImageTooShort(std::size_t got, std::size_t want)
      : std::runtime_error("Образ конфигурации слишком короткий: " + std::to_string(got) + " " +
                           BytesWord(got) + ", а нужно " + std::to_string(want) + ".") {}
};

// A reply longer than the layout whose last byte, the checksum, is not the
// checksum of the bytes before it: the transfer was damaged, and FromDevice
// refuses it. what() gives both values for the technician.
class TImageChecksum : public std::runtime_error {
 public:
  TImageChecksum(unsigned received, unsigned computed)
      : std::runtime_error("Контрольная сумма конфигурации не совпадает: получено " +
                           Hex(received) + ", вычислено " + Hex(computed) + ".") {}

 private:
  static std::string Hex(unsigned byte) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    return {'0', 'x', kDigits[(byte >> 4) & 15], kDigits[byte & 15]};
  }
};
