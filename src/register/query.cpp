#include "register/query.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr const char* kColumns =
    "id, time, technician, computer, port, model, hw, sw, gid, object, operation, outcome, "
    "detail, config";

std::string Marker(char marker, std::size_t number) {
  return marker + std::to_string(number);
}

}  // namespace

std::string SelectRecordsSql(const std::string& rest) {
  return std::string("SELECT ") + kColumns + " FROM records" + rest;
}

std::array<const std::string*, kRecordColumnCount> RecordFields(const TRegisterRecord& r) {
  return {&r.Id, &r.Time, &r.Technician, &r.Computer,  &r.Port,    &r.Model,  &r.Hw,
          &r.Sw, &r.Gid,  &r.Object,     &r.Operation, &r.Outcome, &r.Detail, &r.Config};
}

std::array<std::string*, kRecordColumnCount> RecordFields(TRegisterRecord& r) {
  return {&r.Id, &r.Time, &r.Technician, &r.Computer,  &r.Port,    &r.Model,  &r.Hw,
          &r.Sw, &r.Gid,  &r.Object,     &r.Operation, &r.Outcome, &r.Detail, &r.Config};
}

TRegisterQuery InsertQuery(const TRegisterRecord& record, char marker) {
  TRegisterQuery query;
  query.Sql = std::string("INSERT INTO records (") + kColumns + ") VALUES (";
  for (std::size_t i = 1; i <= kRecordColumnCount; ++i) {
    query.Sql += (i > 1 ? ", " : "") + Marker(marker, i);
  }
  query.Sql += ") ON CONFLICT (id) DO NOTHING";
  for (const std::string* field : RecordFields(record)) query.Params.push_back(*field);
  return query;
}

TRegisterQuery ListQuery(const TRegisterFilter& filter, char marker) {
  TRegisterQuery query;
  std::string where;
  const auto condition = [&](const char* column, const char* op, const std::string& value) {
    query.Params.push_back(value);
    where += (where.empty() ? " WHERE " : " AND ") + std::string(column) + op +
             Marker(marker, query.Params.size());
  };
  if (filter.Object) condition("object", " = ", *filter.Object);
  if (filter.Gid) condition("gid", " = ", *filter.Gid);
  if (filter.Model) condition("model", " = ", *filter.Model);
  // Stored times have one fixed form, so text order is time order, and a bare
  // date sorts before every time of its day.
  if (filter.Since) condition("time", " >= ", CheckRegisterSince(*filter.Since));
  query.Sql = SelectRecordsSql(where + " ORDER BY time DESC, seq DESC");
  return query;
}

TRegisterQuery FindQuery(const std::string& idPrefix, char marker) {
  std::string prefix = idPrefix;
  std::transform(prefix.begin(), prefix.end(), prefix.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  TRegisterQuery query;
  query.Sql = SelectRecordsSql(" WHERE substr(id, 1, " + std::to_string(prefix.size()) +
                               ") = " + Marker(marker, 1) + " LIMIT 2");
  query.Params.push_back(prefix);
  return query;
}

TRegisterRecord OneFound(const std::vector<TRegisterRecord>& found, const std::string& idPrefix) {
  if (idPrefix.empty() || found.empty()) throw TRegisterError(RegisterFindMissingText(idPrefix));
  if (found.size() > 1) throw TRegisterError(RegisterFindAmbiguousText(idPrefix));
  return found.front();
}
