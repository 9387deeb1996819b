// The register: one record per operation that reached a device, kept in a
// SQLite file on this computer and pushed to a team's shared PostgreSQL.
// Records are never changed once written; each carries a UUID so that a
// record pushed twice (a crash between the insert and its mark) is stored once.
// There is no field for a password: the register never holds one.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct TRegisterRecord {
  std::string Id;    // UUID v4, lower-case canonical text
  std::string Time;  // UTC, "2026-12-14T04:31:07Z"
  std::string Technician;
  std::string Computer;
  std::string Port;
  std::string Model;  // "KX-41"
  std::string Hw;
  std::string Sw;
  std::string Gid;        // hex, or "" when unknown
  std::string Object;     // object number or device identifier, or ""
  std::string Operation;  // "read", "write", "flash", "password", "gid"
  std::string Outcome;    // "ok", "refused", "no-answer", "lost"
  std::string Detail;     // the device's answer or the message shown
  std::string Config;     // the whole ".cfg" text, or ""

  bool operator==(const TRegisterRecord&) const = default;
};

// Every empty field is no condition.
struct TRegisterFilter {
  std::optional<std::string> Object = std::nullopt;
  std::optional<std::string> Gid = std::nullopt;
  std::optional<std::string> Model = std::nullopt;
  std::optional<std::string> Since =
      std::nullopt;  // "2026-12-14" or a full time: records at or after
};

// Devices of one model and firmware. A device is known by its GID, else by its
// object number, and counted once, by its latest record. Records that carry
// neither cannot be told apart (ten reads of one unnamed device, or ten
// devices), so they are not guessed into Devices: Unidentified counts them.
struct TCensusRow {
  std::string Model;
  std::string Sw;
  std::int64_t Devices = 0;
  std::int64_t Unidentified = 0;

  bool operator==(const TCensusRow&) const = default;
};

// A register that cannot be opened, read or written. Unreachable: the shared
// server did not answer (or was lost); the record then waits in the local one.
class TRegisterError : public std::runtime_error {
 public:
  enum class TKind : std::uint8_t { Failed, Unreachable, Invalid };
  explicit TRegisterError(const std::string& message, TKind kind = TKind::Failed)
      : std::runtime_error(message), FKind(kind) {}
  TKind Kind() const { return FKind; }
  bool Unreachable() const { return FKind == TKind::Unreachable; }

 private:
  TKind FKind;
};

class IRegister {
 public:
  virtual ~IRegister() = default;
  // A record whose Id is already there is not added again.
  void Add(const TRegisterRecord& record) { AddMany({record}); }
  // All of them or, on an error, none (one transaction).
  virtual void AddMany(const std::vector<TRegisterRecord>& records) = 0;
  // Newest first; records of the same second in the order they were added, last first.
  virtual std::vector<TRegisterRecord> List(const TRegisterFilter& filter) = 0;
  // The one record whose Id starts with the prefix; none or several is an error.
  virtual TRegisterRecord Find(const std::string& idPrefix) = 0;
  // Ordered by model, then firmware.
  virtual std::vector<TCensusRow> Census() = 0;
  // Every object number a write carried to a device, whatever its outcome
  // (a series never gives one twice).
  virtual std::vector<std::string> ObjectsWritten() = 0;
  // Every GID a record names (a series gives none of them to another device).
  virtual std::vector<std::string> GidsKnown() = 0;
};

std::string NewRecordId();
// The current time as a record keeps it.
std::string RegisterTimeNow();

// Raises TRegisterError (Invalid) for a record the register cannot order or
// read back: a malformed Id or time, an unknown operation or outcome.
void CheckRegisterRecord(const TRegisterRecord& record);
bool IsSharedRegisterUrl(std::string_view text);
// A postgresql:// URL opens the shared register, anything else is a file path.
std::unique_ptr<IRegister> OpenRegister(const std::string& text);
