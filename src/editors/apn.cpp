#include "editors/apn.h"

#include <algorithm>
#include <array>
#include <vector>

#include "editors/field_helpers.h"

namespace {

// The parts as the technician knows them.
constexpr std::array<const char*, 3> kPartNames = {"APN", "APN пользователь", "APN пароль"};
constexpr const char* kTooManyParts = "Текст APN состоит больше чем из трёх частей";

std::string PartProblem(std::size_t part) {
  return std::string("Поле «") + kPartNames[part] + "» содержит запятую или кавычку";
}

}  // namespace

std::string ApnToText(const TApnTriple& apn) {
  return "\"" + apn.Apn + "\",\"" + apn.User + "\",\"" + apn.Pass + "\"";
}

TApnTriple ApnFromText(std::string_view text) {
  std::string bare(text);
  bare.erase(std::remove(bare.begin(), bare.end(), '"'), bare.end());
  return {GetDelimitedField(bare, 1, ','), GetDelimitedField(bare, 2, ','),
          GetDelimitedField(bare, 3, ',')};
}

bool ApnCharAllowed(char c) {
  return c != '"' && c != ',';
}

std::string ApnTextProblem(const TApnTriple& apn) {
  const std::array<const std::string*, 3> parts = {&apn.Apn, &apn.User, &apn.Pass};
  for (std::size_t i = 0; i < parts.size(); ++i) {
    if (!std::all_of(parts[i]->begin(), parts[i]->end(), ApnCharAllowed)) return PartProblem(i);
  }
  return {};
}

bool ApnFromTextExact(std::string_view text, TApnTriple& apn, std::string& problem) {
  // Each part is either quoted (up to its closing quote, then a comma or the
  // end) or bare (up to the next comma); whatever breaks that form is a
  // character ApnFromText would drop or split at.
  std::vector<std::string> parts;
  std::size_t i = 0;
  for (;;) {
    const std::size_t part = parts.size();
    std::string_view piece;
    if (i < text.size() && text[i] == '"') {
      const std::size_t close = text.find('"', i + 1);
      if (close == std::string_view::npos || (close + 1 < text.size() && text[close + 1] != ',')) {
        problem = PartProblem(std::min<std::size_t>(part, 2));
        return false;
      }
      piece = text.substr(i + 1, close - i - 1);
      i = close + 1;
    } else {
      const std::size_t comma = std::min(text.find(',', i), text.size());
      piece = text.substr(i, comma - i);
      i = comma;
    }
    if (parts.size() == kPartNames.size()) {
      problem = kTooManyParts;
      return false;
    }
    parts.emplace_back(piece);
    if (i >= text.size()) break;
    ++i;  // the comma
  }
  parts.resize(kPartNames.size());
  const TApnTriple read{parts[0], parts[1], parts[2]};
  problem = ApnTextProblem(read);
  if (!problem.empty()) return false;
  apn = read;
  return true;
}
