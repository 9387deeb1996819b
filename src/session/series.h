// A series: one configuration written into device after device, each with its
// own object number, as an installer prepares a box of them. The owner (the
// window) hands it the ports it sees on every tick; a port that appears is a
// device plugged in. The series connects, logs in, checks that the device is
// the one the configuration is made for, writes, reads back and compares, and
// then waits for that device to be unplugged: a device is written once, never
// again until the technician asks. Every operation goes to the link's
// recorder, as any other write does.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session/device_link.h"
#include "session/write_journal.h"

// The member of a configuration that numbers the devices of a series: the
// object number, or the device identifier (a number the window shows in
// hexadecimal).
struct TSeriesNumber {
  std::string Key;
  bool Hex = false;
};

// The numbering member of a configuration file's text (the first of
// kObjectKeys it has); none when it has none.
std::optional<TSeriesNumber> SeriesNumberOf(const std::string& text);
// Whether `shown` is a number a series can count from: decimal digits, or
// hexadecimal ones for a Hex member (at most 15 of them).
bool IsSeriesNumber(const std::string& shown, const TSeriesNumber& number);
// The number after `shown`, with as many digits as it had (more only when it
// runs over: "0099" -> "0100", "999" -> "1000", hexadecimal "00FF" -> "0100").
std::string NextSeriesNumber(const std::string& shown, const TSeriesNumber& number);
// The member's value in the file for a number as shown: the text itself, or
// a Hex member's number in decimal ("1234" -> "4660"), as the register keeps
// object numbers.
std::string SeriesFileValue(const std::string& shown, const TSeriesNumber& number);

// `shown`, or the first number after it whose file value is not in `used`.
std::string UnusedSeriesNumber(std::string shown, const TSeriesNumber& number,
                               const std::set<std::string>& used);
// The member's value in `text` as a series counts it ("000017"; a Hex
// member's 48879 as "BEEF", at least four digits); empty when it is no such
// number.
std::string SeriesShownValue(const std::string& text, const TSeriesNumber& number);

// Whether `hex` is a GID a series can give: 12 hexadecimal digits, not all zero.
bool IsSeriesGid(const std::string& hex);
// `hex`, or the first GID after it not in `used` (upper case); empty when
// they run out.
std::string UnusedSeriesGid(std::string hex, const std::set<std::string>& used);

struct TSeriesPlan {
  std::string Template;  // a configuration file's text
  TVersions Versions;    // the versions it is made for
  // The numbering member and the first number to give (as the window shows
  // it); no Number: every device gets the template as it is.
  std::optional<TSeriesNumber> Number;
  std::string First;
  std::string Password;  // the access password to log in with (Windows-1251)
  // The first GID to give a device that has none yet (IsSeriesGid); empty:
  // GIDs are left as they are. A device that has a GID keeps it.
  std::string FirstGid;
};

// One device of the series, as its list shows it.
struct TSeriesDevice {
  enum class TState : std::uint8_t { Working, Written, Failed };
  int Index = 0;  // from 1, in the order the devices came
  std::string Port;
  TVersions Versions;  // empty until the device has answered
  std::string Gid;     // hexadecimal; empty while not read or none
  std::string Number;  // as shown; empty when none was given to it
  TState State = TState::Working;
  // While working: what is under way ("Запись конфигурации"); then how it
  // ended, for the technician.
  std::string Message;
  int Exit = 0;  // as tunewell-cli write --verify would exit (TCliExit)
  std::chrono::system_clock::time_point Time;
  // The configuration file's text as it was sent; empty when none was.
  std::string Config;
  // Whether a write reached the device (the number is spent).
  bool Sent = false;
};

// A device as the series names it: its editor's model and its versions,
// "KX-44 (9.10 / 5.9)".
std::string SeriesDeviceName(const TVersions& versions);

// The device's line of the journal of writes.
TJournalEntry JournalEntryOf(const TSeriesDevice& device);

class TSeries : private ILinkEvents {
 public:
  using TClock = std::chrono::steady_clock;
  // A device just plugged in may take a while to start answering.
  static constexpr std::chrono::milliseconds kAnswerWait{10000};

  // `used`: numbers (as the register keeps them, SeriesFileValue) no device
  // may be given again; `gids`: GIDs known to belong to devices already.
  TSeries(TSeriesPlan plan, std::set<std::string> used, std::set<std::string> gids = {});
  ~TSeries() override;
  TSeries(const TSeries&) = delete;
  TSeries& operator=(const TSeries&) = delete;

  // Where each operation is recorded, and every frame logged (null: nowhere).
  void SetRecorder(IOperationRecorder* recorder) { FLink.SetRecorder(recorder); }
  void SetExchangeLog(TExchangeLog* log) { FLog = log; }
  // Runs on the exchange thread when it has an answer: the owner arranges a
  // Tick on its own thread.
  void SetWake(TThreadCom::TOnEntry wake) { FWake = std::move(wake); }

  // Takes the device's answers, notices ports that came and went, and moves
  // on. `ports`: the ports there are now. True when anything shown changed.
  bool Tick(const std::vector<std::string>& ports);

  // Stops taking new devices; a device being written is finished first.
  void Stop() { FRunning = false; }
  void Resume() { FRunning = true; }
  bool Running() const { return FRunning; }
  // A device is being connected, written or checked.
  bool Busy() const { return FActive.has_value(); }
  // Ends the device under way now (the window closes): its operation is
  // recorded as broken off.
  void Abandon();

  // The number the next device gets (as shown); empty without a numbering member.
  std::string NextNumber() const;
  // Counting goes on from `shown` (IsSeriesNumber); false when it is no number.
  bool SetNext(const std::string& shown);
  // The GID the next device without one gets; empty when none are given.
  const std::string& NextGid() const { return FNextGid; }

  const TSeriesPlan& Plan() const { return FPlan; }
  const std::vector<TSeriesDevice>& Devices() const { return FDevices; }
  // The device under way, or the last one; null before the first.
  const TSeriesDevice* Current() const { return FDevices.empty() ? nullptr : &FDevices.back(); }
  int WrittenCount() const;
  int FailedCount() const;
  // Ports whose device is done and still plugged in.
  const std::set<std::string>& Finished() const { return FFinished; }

 private:
  enum class TStage : std::uint8_t { Answer, Login, Gid, GidWrite, GidCheck, Write, Verify };

  void Start(const std::string& port);
  void BeginWrite();
  // Gives the device the next GID, then reads it back.
  void BeginGid();
  void Finish(TSeriesDevice::TState state, int exit, const std::string& message);
  void Fail(int exit, const std::string& message) {
    Finish(TSeriesDevice::TState::Failed, exit, message);
  }
  void Expect(TStage stage, std::chrono::milliseconds wait, const char* doing);
  // The next number no device has been given.
  std::string Unused(std::string shown) const;
  TSeriesDevice& Active() { return FDevices[*FActive]; }

  // What the link says.
  void DeviceReported(const TVersions& versions) override;
  void StepEnded(const TOutcome& outcome, bool asked) override;
  void LinkLost(const TFirmwareUpdate* broken) override;

  TSeriesPlan FPlan;
  std::set<std::string> FUsed;
  std::string FNext;
  std::set<std::string> FGids;
  std::string FNextGid;
  TDeviceLink FLink{*this, TDeviceLink::TMode::Wait};
  TExchangeLog* FLog = nullptr;
  TThreadCom::TOnEntry FWake;
  bool FRunning = true;
  std::vector<TSeriesDevice> FDevices;
  std::optional<std::size_t> FActive;
  TStage FStage = TStage::Answer;
  TClock::time_point FDeadline;
  std::set<std::string> FFinished;
  std::string FSentJson;  // the configuration sent, as its editor reads the image back
  bool FChanged = false;
};
