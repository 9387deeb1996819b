// The statements both engines run, written once: the same table, the same
// columns in the same order, the same filters. Only the parameter marker
// differs ("?1" for SQLite, "$1" for PostgreSQL).
#pragma once

#include <array>
#include <string>
#include <vector>

#include "register/register.h"

inline constexpr std::size_t kRecordColumnCount = 14;

struct TRegisterQuery {
  std::string Sql;
  std::vector<std::string> Params;
};

// The record's fields in column order.
std::array<const std::string*, kRecordColumnCount> RecordFields(const TRegisterRecord& record);
std::array<std::string*, kRecordColumnCount> RecordFields(TRegisterRecord& record);

// The Since bound as stored times compare with it; raises for another form.
std::string CheckRegisterSince(const std::string& since);

// Russian texts both engines raise with.
std::string RegisterFindMissingText(const std::string& idPrefix);
std::string RegisterFindAmbiguousText(const std::string& idPrefix);

// The one query both engines count devices with: rows of model, firmware,
// devices and unidentified records, in no particular order.
extern const char* const kCensusSql;
// The object numbers of write records.
extern const char* const kObjectsWrittenSql;
// The GIDs records name.
extern const char* const kGidsKnownSql;
// Orders census rows by model, then firmware, byte for byte on both engines.
void SortCensus(std::vector<TCensusRow>& rows);

// "SELECT <the record's columns> FROM records" followed by `rest`.
std::string SelectRecordsSql(const std::string& rest);
// Adds a record unless its id is there already.
TRegisterQuery InsertQuery(const TRegisterRecord& record, char marker);
TRegisterQuery ListQuery(const TRegisterFilter& filter, char marker);
// At most two records whose id starts with the prefix: enough to tell one from several.
TRegisterQuery FindQuery(const std::string& idPrefix, char marker);
// The one record out of what FindQuery returned, or the error that says why not.
TRegisterRecord OneFound(const std::vector<TRegisterRecord>& found, const std::string& idPrefix);
