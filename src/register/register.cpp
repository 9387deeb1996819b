#include "register/register.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <random>
#include <tuple>

#include "link/iso_time.h"
#include "register/local_register.h"
#include "register/query.h"
#include "register/shared_register.h"

namespace {

constexpr std::array<std::string_view, 5> kOperations = {"read", "write", "flash", "password",
                                                         "gid"};
constexpr std::array<std::string_view, 4> kOutcomes = {"ok", "refused", "no-answer", "lost"};

bool Digits(std::string_view text, std::size_t from, std::size_t count) {
  for (std::size_t i = from; i < from + count; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
  }
  return true;
}

// "2026-12-14": stored times are written so that text order is time order.
bool IsDate(std::string_view text) {
  return text.size() == 10 && Digits(text, 0, 4) && text[4] == '-' && Digits(text, 5, 2) &&
         text[7] == '-' && Digits(text, 8, 2);
}

// "2026-12-14T04:31:07Z"
bool IsTime(std::string_view text) {
  return text.size() == 20 && IsDate(text.substr(0, 10)) && text[10] == 'T' &&
         Digits(text, 11, 2) && text[13] == ':' && Digits(text, 14, 2) && text[16] == ':' &&
         Digits(text, 17, 2) && text[19] == 'Z';
}

bool IsRecordId(std::string_view text) {
  if (text.size() != 36) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
  }
  return true;
}

// Both engines keep text as UTF-8; PostgreSQL refuses anything else, so the
// local one must too, or a record would stay behind at every push.
bool IsUtf8Text(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    if (c == 0) return false;
    if (c < 0x80)
      length = 1;
    else if (c >= 0xc2 && c <= 0xdf)
      length = 2;
    else if (c >= 0xe0 && c <= 0xef)
      length = 3;
    else if (c >= 0xf0 && c <= 0xf4)
      length = 4;
    else
      return false;
    if (i + length > text.size()) return false;
    for (std::size_t j = 1; j < length; ++j) {
      if ((static_cast<unsigned char>(text[i + j]) & 0xc0) != 0x80) return false;
    }
    i += length;
  }
  return true;
}

template <std::size_t N>
bool OneOf(const std::array<std::string_view, N>& names, const std::string& value) {
  return std::find(names.begin(), names.end(), value) != names.end();
}

TRegisterError Invalid(const std::string& message) {
  return TRegisterError(message, TRegisterError::TKind::Invalid);
}

}  // namespace

std::string NewRecordId() {
  // std::random_device reads the system's entropy source (/dev/urandom on
  // Linux); ids from two computers must not meet, so no seeded engine here.
  std::random_device device;
  std::array<unsigned char, 16> bytes{};
  for (std::size_t i = 0; i < bytes.size(); i += 4) {
    const unsigned int word = device();
    for (std::size_t j = 0; j < 4; ++j) bytes[i + j] = static_cast<unsigned char>(word >> (8 * j));
  }
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0f) | 0x40);  // version 4
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3f) | 0x80);  // RFC 4122 variant
  static constexpr char kHex[] = "0123456789abcdef";
  std::string id;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) id += '-';
    id += kHex[bytes[i] >> 4];
    id += kHex[bytes[i] & 0x0f];
  }
  return id;
}

std::string RegisterTimeNow() {
  return IsoTime(std::chrono::system_clock::now());
}

void CheckRegisterRecord(const TRegisterRecord& record) {
  if (!IsRecordId(record.Id)) {
    throw Invalid("Запись реестра отклонена: идентификатор \"" + record.Id +
                  "\" не является UUID.");
  }
  if (!IsTime(record.Time)) {
    throw Invalid("Запись реестра отклонена: время \"" + record.Time +
                  "\" не в формате ГГГГ-ММ-ДДTЧЧ:ММ:ССZ.");
  }
  if (!OneOf(kOperations, record.Operation)) {
    throw Invalid("Запись реестра отклонена: неизвестная операция \"" + record.Operation + "\".");
  }
  if (!OneOf(kOutcomes, record.Outcome)) {
    throw Invalid("Запись реестра отклонена: неизвестный исход \"" + record.Outcome + "\".");
  }
  for (const std::string* field : RecordFields(record)) {
    if (!IsUtf8Text(*field)) {
      throw Invalid(
          "Запись реестра отклонена: поле содержит байты, которые не являются текстом "
          "UTF-8.");
    }
  }
}

std::string CheckRegisterSince(const std::string& since) {
  if (IsDate(since) || IsTime(since)) return since;
  throw Invalid("Неверная дата \"" + since + "\": ожидается ГГГГ-ММ-ДД или ГГГГ-ММ-ДДTЧЧ:ММ:ССZ.");
}

std::string RegisterFindMissingText(const std::string& idPrefix) {
  return "В реестре нет записи с идентификатором \"" + idPrefix + "\".";
}

std::string RegisterFindAmbiguousText(const std::string& idPrefix) {
  return "Идентификатор \"" + idPrefix +
         "\" подходит к нескольким записям реестра; укажите больше знаков.";
}

// A device is its GID, else its object number; its latest record (by time,
// then by the order records were added) says its model and firmware.
const char* const kObjectsWrittenSql =
    "SELECT DISTINCT object FROM records WHERE operation = 'write' AND object <> ''";

const char* const kGidsKnownSql = "SELECT DISTINCT gid FROM records WHERE gid <> ''";

const char* const kCensusSql =
    "SELECT model, sw,"
    " SUM(CASE WHEN device IS NULL THEN 0 ELSE 1 END),"
    " SUM(CASE WHEN device IS NULL THEN 1 ELSE 0 END)"
    " FROM (SELECT model, sw, device,"
    "  ROW_NUMBER() OVER (PARTITION BY device ORDER BY time DESC, seq DESC) AS latest"
    "  FROM (SELECT model, sw, time, seq,"
    "   CASE WHEN gid <> '' THEN 'g' || gid WHEN object <> '' THEN 'o' || object END AS device"
    "   FROM records) AS keyed) AS ranked"
    " WHERE device IS NULL OR latest = 1"
    " GROUP BY model, sw";

void SortCensus(std::vector<TCensusRow>& rows) {
  std::sort(rows.begin(), rows.end(), [](const TCensusRow& a, const TCensusRow& b) {
    return std::tie(a.Model, a.Sw) < std::tie(b.Model, b.Sw);
  });
}

bool IsSharedRegisterUrl(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

std::unique_ptr<IRegister> OpenRegister(const std::string& text) {
  if (IsSharedRegisterUrl(text)) return std::make_unique<TSharedRegister>(text);
  return std::make_unique<TLocalRegister>(text);
}
