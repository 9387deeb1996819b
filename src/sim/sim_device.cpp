#include "sim/sim_device.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <thread>

#include "editors/editor_select.h"
#include "link/codec.h"
#include "session/protocol.h"
#include "sim/sim_transport.h"

namespace {

using TClock = std::chrono::steady_clock;

// One byte on the wire at the device's rate: start bit, 8 data bits, stop bit.
constexpr auto kByteTime = std::chrono::nanoseconds(10'000'000'000LL / kBaudRate);
// Paced output goes out in small pieces so that a reader sees a steady trickle,
// as from a USB serial adapter, rather than one lump per answer.
constexpr std::size_t kPacedChunk = 8;
// A request is written in one go; bytes that sat incomplete for this long are
// what is left of an interrupted client and must not swallow the next request.
constexpr auto kStaleRequest = std::chrono::milliseconds(500);
// How often the idle device thread looks after its line.
constexpr auto kHousekeeping = std::chrono::milliseconds(100);
// A request larger than any the program sends; more unparsed bytes are junk.
constexpr std::size_t kMaxPending = 64 * 1024;

// A longer image could not be framed, and the device thread would die on the
// first read of it.
void CheckImage(const std::string& image) {
  if (image.size() > kMaxSimImage) {
    throw std::invalid_argument("configuration image of " + std::to_string(image.size()) +
                                " bytes is too long (at most " + std::to_string(kMaxSimImage) +
                                ")");
  }
}

// True when the request at the start of `pending` can never complete however
// many bytes follow: its length prefix runs on past the longest the format
// has. The parser cannot tell that from a request still arriving.
bool BadLengthPrefix(std::string_view pending) {
  const std::size_t nameEnd = pending.find('<', 1);
  if (nameEnd == std::string_view::npos || nameEnd + 1 >= pending.size() ||
      pending[nameEnd + 1] != '#')
    return false;
  const std::string_view prefix = pending.substr(nameEnd + 2, kMaxLengthPrefixBytes);
  return prefix.size() == kMaxLengthPrefixBytes &&
         std::all_of(prefix.begin(), prefix.end(),
                     [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The device's status answers.
const std::string kOk = TextFrame(kOkStatus, "");
const std::string kError = TextFrame(kErrorStatus, "");
const std::string kNotLoggedIn = TextFrame(kErrorStatus, "4");
const std::string kBadCrc = TextFrame(kErrorStatus, "crc");
const std::string kBadLength = TextFrame(kErrorStatus, "len");

// The four bytes of the version report, in the device's order.
std::string VersionReport(const TSimOptions& o) {
  return {static_cast<char>(o.SwMinor), static_cast<char>(o.SwMajor), static_cast<char>(o.HwMinor),
          static_cast<char>(o.HwMajor)};
}

// "<" + name + "<#" + EncodeLength7(n) + bytes + ">>" without a checksum, the
// way the device reports its own data.
std::string DataFrame(std::string_view name, std::string_view bytes) {
  std::string frame = "<";
  frame.append(name);
  frame.append("<#");
  frame.append(EncodeLength7(bytes.size()));
  frame.append(bytes);
  frame.append(">>");
  return frame;
}

// Splits payload = data + checksum; false when the checksum does not match.
bool CheckedData(std::string_view payload, std::string& data) {
  if (payload.empty()) return false;
  data.assign(payload.substr(0, payload.size() - 1));
  return static_cast<std::uint8_t>(payload.back()) == Crc8(data);
}

}  // namespace

struct TSimDevice::TImpl {
  explicit TImpl(TSimOptions options) : FOptions(std::move(options)) {
    if (FOptions.Image.empty()) FOptions.Image.assign(194, '\0');
    CheckImage(FOptions.Image);
    FImage = FOptions.Image;
    FPassword = FOptions.Password;
    FGid = FOptions.Gid;
    FLoginKeys = FOptions.KeysAfterLogin;
    FTransport = OpenTransport(FOptions.Loopback);
    FThread = std::thread([this] { Run(); });
  }

  ~TImpl() {
    {
      std::lock_guard lock(FMutex);
      FStop = true;
      FWakeCv.notify_all();
    }
    FTransport->Wake();
    FThread.join();
  }

  static std::unique_ptr<TSimTransport> OpenTransport(bool loopback) {
#ifdef _WIN32
    if (!loopback) throw std::invalid_argument("this system has no pseudo-terminals");
    return OpenLoopbackTransport();
#else
    return loopback ? OpenLoopbackTransport() : OpenPtyTransport();
#endif
  }

  // True when the thread must drop what it is doing (stop or port gone).
  bool Interrupted() const {
    return FStop || FDisappearWanted;
  }

  // Sleeps until `deadline`, cut short by a stop or a disappearance. Returns
  // false when cut short.
  bool SleepUntil(TClock::time_point deadline) {
    std::unique_lock lock(FMutex);
    return !FWakeCv.wait_until(lock, deadline, [this] { return Interrupted(); });
  }

  void Run() {
    std::string pending;
    TClock::time_point firstByte{};
    TClock::time_point lastByte{};
    for (;;) {
      {
        std::lock_guard lock(FMutex);
        if (FStop) return;
        if (FDisappearWanted && !FGone) {
          FTransport->Close();
          FGone = true;
          FGoneCv.notify_all();
        }
      }
      std::string received;
      if (!FTransport->Receive(received, TClock::now() + kHousekeeping)) continue;
      const auto now = TClock::now();
      if (!pending.empty() && now - lastByte > kStaleRequest) pending.clear();
      if (pending.empty()) firstByte = now;
      lastByte = now;
      pending += received;
      HandlePending(pending, firstByte);
      if (pending.size() > kMaxPending) pending.clear();
    }
  }

  // Answers every complete request in `pending` and removes it; what remains
  // is the start of a request still arriving.
  void HandlePending(std::string& pending, TClock::time_point& firstByte) {
    while (!pending.empty() && !Interrupted()) {
      const std::size_t start = pending.find('<');
      if (start == std::string::npos) {
        pending.clear();
        return;
      }
      pending.erase(0, start);
      std::size_t position = 0;
      const std::string parsed = ParseReplyFrame(pending, position, pending.size());
      if (position == 0 && BadLengthPrefix(pending)) {
        // Answered like any request the device cannot read; the rest of it,
        // up to its end mark if that has come, goes, so the next is served.
        const std::size_t end = pending.find(">>");
        const std::string frame = pending.substr(0, end == std::string::npos ? end : end + 2);
        pending.erase(0, frame.size());
        Answer(frame, {}, firstByte);
        continue;
      }
      if (position == 0) return;  // incomplete: wait for more bytes
      const std::string frame = pending.substr(0, position);
      pending.erase(0, position);
      if (!parsed.empty()) Answer(frame, parsed, firstByte);
      // A following request in the same read arrived with this one.
    }
  }

  void Answer(const std::string& frame, const std::string& parsed, TClock::time_point arrived) {
    std::string response;
    TSimOptions options;
    int bursts = 1;
    int gapMs = 0;
    bool silent = false;
    std::string noise;
    std::size_t* confirms = nullptr;
    {
      std::lock_guard lock(FMutex);
      FRequests.push_back(frame);
      FRequestTimes.push_back(arrived);
      if (!FDisappearPrefix.empty() && frame.starts_with(FDisappearPrefix)) {
        // The device thread closes the terminal as soon as this returns.
        FDisappearWanted = true;
        return;
      }
      response = Reply(frame, parsed);
      confirms = Confirms(frame, response);
      if (!FRawPrefix.empty() && frame.starts_with(FRawPrefix)) {
        response = FRawAnswer;
        confirms = nullptr;
      }
      silent = FSilent;
      if (!silent && !FKeys.empty()) {
        response += DataFrame(kKeyFrame, FKeys.front());
        FKeys.pop_front();
      }
      if (FLoggedIn && !FLoginKeys.empty()) {
        FKeys.insert(FKeys.end(), FLoginKeys.begin(), FLoginKeys.end());
        FLoginKeys.clear();
      }
      options = FOptions;
      bursts = FBursts;
      gapMs = FGapMs;
      noise = FNoise;
    }
    if (silent) return;
    response.insert(0, noise);

    // The device cannot start before the request has crossed the wire, and
    // then thinks for a moment.
    TClock::time_point start = arrived;
    if (options.Paced) start += kByteTime * static_cast<long>(frame.size());
    start += std::chrono::milliseconds(options.AnswerDelayMs);
    if (!SleepUntil(start)) return;
    if (!Send(response, std::max(bursts, 1), gapMs, options.Paced) || confirms == nullptr) return;
    std::lock_guard lock(FMutex);
    ++*confirms;
  }

  // The counter a configuration read or write adds to once its own answer
  // (the image, or "ok") has gone out whole; null for anything else.
  // Called with FMutex held.
  std::size_t* Confirms(const std::string& frame, const std::string& response) {
    // Built by appending: "<" + a temporary makes GCC 12 at -O2 warn of an
    // overlapping copy (-Wrestrict) that cannot happen.
    std::string write = "<";
    write.append(kConfigCommand).append("<");
    std::string read = write;
    read += kAskArgument;
    write += '#';
    if (frame.starts_with(read) && response.starts_with(write)) return &FConfirmedReads;
    if (frame.starts_with(write) && response == kOk) return &FConfirmedWrites;
    return nullptr;
  }

  // The device's answer frame to one request; called with FMutex held.
  std::string Reply(const std::string& frame, const std::string& parsed) {
    if (parsed.empty()) return kError;  // a request that cannot be read
    const std::size_t nameEnd = frame.find('<', 1);
    const std::string name = frame.substr(1, nameEnd - 1);
    const bool binary = nameEnd + 1 < frame.size() && frame[nameEnd + 1] == '#';
    // Parse result: "<" + name + ">" + value (a binary value without its prefix).
    const std::string value = parsed.substr(name.size() + 2);

    if (name == kVersionCommand || name == kLoginCommand) EndUpdate();
    if (name == kVersionCommand) {
      return DataFrame(kVersionCommand, VersionReport(FOptions));
    }
    if (name == kLoginCommand) {
      FLoggedIn = !binary && value == FPassword;
      return FLoggedIn ? kOk : kError;
    }
    if (name != kPasswordCommand && name != kConfigCommand && name != kProducerCommand &&
        name != kInitCommand && name != kFirmwareCommand) {
      return kError;
    }
    if (!FLoggedIn) return kNotLoggedIn;

    std::string data;
    if (name == kPasswordCommand) {
      if (binary) return kError;
      if (value.size() > kMaxSimPassword) return kBadLength;
      FPassword = value;
      return kOk;
    }
    if (name == kInitCommand) {
      FUpdating = true;
      FUpdateFailed = false;
      FBlocks = 0;
      FNewFirmware.clear();
      return kOk;
    }
    if (name == kFirmwareCommand) {
      if (!binary || !FUpdating) return kError;
      if (!CheckedData(value, data)) {
        FUpdateFailed = true;
        return kBadCrc;
      }
      if (++FBlocks == FOptions.FirmwareErrorAt) FUpdateFailed = true;
      if (FUpdateFailed) return kError;
      FNewFirmware += data;
      return kOk;
    }
    if (name == kConfigCommand) {
      if (!binary) return value == kAskArgument ? BinaryFrame(kConfigCommand, FImage) : kError;
      if (!CheckedData(value, data)) return kBadCrc;
      // Asked afresh each time: a firmware update or SetVersion may have
      // made it another model.
      const std::size_t length = ModelImageLength(FOptions);
      if (length != 0 && data.size() != length) return kBadLength;
      if (!FOptions.WriteError.empty()) return TextFrame(kErrorStatus, FOptions.WriteError);
      FLastWritten = data;
      const int at = FOptions.AlterWrittenByte;
      if (at >= 0 && static_cast<std::size_t>(at) < data.size())
        data[static_cast<std::size_t>(at)] = static_cast<char>(~data[static_cast<std::size_t>(at)]);
      FImage = data;
      return kOk;
    }
    // producer
    if (!binary) return value == kAskArgument ? DataFrame(kProducerCommand, FGid) : kError;
    if (!CheckedData(value, data)) return kBadCrc;
    if (data.size() != kGidBytes) return kError;
    FGid = data;
    return kOk;
  }

  // A finished update restarts the device in its new firmware; called with
  // FMutex held.
  void EndUpdate() {
    if (!FUpdating || FBlocks == 0) return;
    FUpdating = false;
    if (FUpdateFailed) return;
    FFirmware = std::move(FNewFirmware);
    FNewFirmware.clear();
    ++FFirmwareUpdates;
    if (FOptions.NewSwMajor != 0 || FOptions.NewSwMinor != 0) {
      FOptions.SwMajor = FOptions.NewSwMajor;
      FOptions.SwMinor = FOptions.NewSwMinor;
    }
    FLoggedIn = false;
  }

  // Writes the response in `bursts` pieces with `gapMs` of silence between
  // them, paced like the device's line when asked. False when it was cut off.
  bool Send(const std::string& response, int bursts, int gapMs, bool paced) {
    const std::size_t size = response.size();
    std::size_t sent = 0;
    for (int b = 0; b < bursts && sent < size; ++b) {
      if (b > 0 && !SleepUntil(TClock::now() + std::chrono::milliseconds(gapMs))) return false;
      const std::size_t end = b + 1 == bursts ? size
                                              : size * static_cast<std::size_t>(b + 1) /
                                                    static_cast<std::size_t>(bursts);
      const auto t0 = TClock::now();
      const std::size_t burstStart = sent;
      while (sent < end) {
        std::size_t piece = end - sent;
        if (paced) {
          piece = std::min(piece, kPacedChunk);
          // A piece is handed over when its last byte would have left the wire.
          const auto due = t0 + kByteTime * static_cast<long>(sent + piece - burstStart);
          if (!SleepUntil(due)) return false;
        }
        if (!FTransport->Write(response.data() + sent, piece, [this] { return Interrupted(); }))
          return false;
        sent += piece;
      }
    }
    return true;
  }

  TSimOptions FOptions;  // version, write error, pacing, delay (under FMutex)
  std::unique_ptr<TSimTransport> FTransport;

  mutable std::mutex FMutex;
  std::condition_variable FWakeCv;
  std::condition_variable FGoneCv;
  // Written under FMutex (so that sleepers are woken), read anywhere.
  std::atomic<bool> FStop{false};
  std::atomic<bool> FDisappearWanted{false};
  bool FGone = false;
  bool FSilent = false;
  std::string FNoise;
  int FBursts = 1;
  int FGapMs = 0;
  std::deque<std::string> FKeys;
  std::string FDisappearPrefix;
  std::string FRawPrefix;
  std::string FRawAnswer;
  std::vector<std::string> FLoginKeys;  // KeysAfterLogin until the first login
  std::string FImage;
  std::string FLastWritten;
  std::string FPassword;
  std::string FGid;
  bool FLoggedIn = false;
  bool FUpdating = false;
  bool FUpdateFailed = false;
  int FBlocks = 0;
  std::string FNewFirmware;
  std::string FFirmware;
  std::size_t FFirmwareUpdates = 0;
  std::size_t FConfirmedReads = 0;
  std::size_t FConfirmedWrites = 0;
  std::vector<std::string> FRequests;
  std::vector<TClock::time_point> FRequestTimes;

  std::thread FThread;
};

std::size_t ModelImageLength(const TSimOptions& options) {
  const TVersions versions = VersionsFromReport(VersionReport(options));
  return ImageLength(ChooseEditor(versions.Hw, versions.Sw));
}

TSimDevice::TSimDevice(TSimOptions options) : FImpl(std::make_unique<TImpl>(std::move(options))) {}

TSimDevice::~TSimDevice() = default;

const std::string& TSimDevice::Path() const {
  return FImpl->FTransport->Path();
}

void TSimDevice::SetSilent(bool silent) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FSilent = silent;
}

void TSimDevice::SetNoise(const std::string& bytes) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FNoise = bytes;
}

void TSimDevice::SetBursts(int count, int gapMs) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FBursts = std::max(count, 1);
  FImpl->FGapMs = std::max(gapMs, 0);
}

void TSimDevice::SetAnswerDelay(int ms) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FOptions.AnswerDelayMs = std::max(ms, 0);
}

void TSimDevice::SetPaced(bool paced) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FOptions.Paced = paced;
}

void TSimDevice::SetWriteError(const std::string& detail) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FOptions.WriteError = detail;
}

void TSimDevice::SetVersion(std::uint8_t swMinor, std::uint8_t swMajor, std::uint8_t hwMinor,
                            std::uint8_t hwMajor) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FOptions.SwMinor = swMinor;
  FImpl->FOptions.SwMajor = swMajor;
  FImpl->FOptions.HwMinor = hwMinor;
  FImpl->FOptions.HwMajor = hwMajor;
}

void TSimDevice::SetImage(const std::string& image) {
  CheckImage(image);
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FImage = image;
}

void TSimDevice::QueueKey(const std::string& value) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FKeys.push_back(value);
}

void TSimDevice::Disappear() {
  std::unique_lock lock(FImpl->FMutex);
  FImpl->FDisappearWanted = true;
  FImpl->FWakeCv.notify_all();
  FImpl->FTransport->Wake();
  // The device thread owns the line; once this returns it is closed.
  FImpl->FGoneCv.wait(lock, [this] { return FImpl->FGone || FImpl->FStop; });
}

void TSimDevice::DisappearOn(const std::string& prefix) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FDisappearPrefix = prefix;
}

void TSimDevice::SetRawAnswer(const std::string& prefix, const std::string& bytes) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FRawPrefix = prefix;
  FImpl->FRawAnswer = bytes;
}

std::vector<std::string> TSimDevice::Requests() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FRequests;
}

std::vector<std::chrono::steady_clock::time_point> TSimDevice::RequestTimes() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FRequestTimes;
}

std::size_t TSimDevice::RequestCount() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FRequests.size();
}

std::string TSimDevice::Image() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FImage;
}

std::string TSimDevice::LastWrittenImage() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FLastWritten;
}

std::string TSimDevice::Password() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FPassword;
}

std::string TSimDevice::Gid() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FGid;
}

void TSimDevice::SetFirmwareErrorAt(int block) {
  std::lock_guard lock(FImpl->FMutex);
  FImpl->FOptions.FirmwareErrorAt = block;
}

std::string TSimDevice::Firmware() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FFirmware;
}

std::size_t TSimDevice::FirmwareUpdates() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FFirmwareUpdates;
}

std::size_t TSimDevice::ConfirmedReads() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FConfirmedReads;
}

std::size_t TSimDevice::ConfirmedWrites() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FConfirmedWrites;
}

bool TSimDevice::LoggedIn() const {
  std::lock_guard lock(FImpl->FMutex);
  return FImpl->FLoggedIn;
}
