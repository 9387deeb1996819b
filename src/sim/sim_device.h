// A simulated KX device on a pseudo-terminal or an in-process line: answers the
// wire protocol as a device would, for tests, benchmarks and trying the
// program without hardware.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/codec.h"
#include "session/protocol.h"

// The longest image a "config" frame carries: its payload is the image and
// one checksum byte.
constexpr std::size_t kMaxSimImage = kMaxPayloadLength - 1;

// The longest access password the device keeps; a longer one is refused.
constexpr std::size_t kMaxSimPassword = kMaxPasswordLength;

struct TSimOptions {
  // Version report bytes: firmware minor, firmware major, hardware minor, hardware major.
  std::uint8_t SwMinor = 5;
  std::uint8_t SwMajor = 2;
  std::uint8_t HwMinor = 3;
  std::uint8_t HwMajor = 9;
  std::string Password = kDefaultPassword;  // access password
  std::string Image;                        // configuration image; empty gives 194 zero bytes
                                            // (at most kMaxSimImage bytes)
  std::string Gid = std::string(6, '\0');   // 6 bytes, most significant first
  std::string WriteError;                   // non-empty: configuration writes are refused with it
  bool Paced = true;                        // send at the device's pace (about 0.26 ms a byte)
  int AnswerDelayMs = 2;                    // device's think time before it answers
  // Keys (six bytes each) presented once the client first logs in, as a
  // technician would at the reader: each rides after one answer, from the
  // answer after the login's on, so that a client only hears of them once
  // it knows it is logged in.
  std::vector<std::string> KeysAfterLogin;
  // Firmware update: "<init<>>" starts one, each "<fw<#...>>" frame brings a
  // block. The update ends at the first version or login request after its
  // blocks; when every block was taken, the device then restarts: it runs
  // firmware NewSwMajor.NewSwMinor (unchanged when both are 0) and must be
  // logged in again. A configuration write between the last block and that
  // request is still served, as on the device.
  std::uint8_t NewSwMinor = 0;
  std::uint8_t NewSwMajor = 0;
  int FirmwareErrorAt = 0;  // > 0: refuse the update's block with this number (from 1)
  // >= 0: a device that does not keep what it is sent: the byte at this
  // offset of every accepted configuration write is stored inverted.
  int AlterWrittenByte = -1;
  // The line the device answers on. False: a pseudo-terminal, which any
  // program opens by its path (kxsim). True: an in-process line
  // (link/loopback_port.h), which only this program opens, by its name, with
  // the same port functions. Windows has no pseudo-terminals: there it is
  // always the in-process line, and false is refused.
#ifdef _WIN32
  bool Loopback = true;
#else
  bool Loopback = false;
#endif
};

// The length of the configuration image of the editor that `options`'
// versions choose (without the checksum byte); 0 when they choose none.
std::size_t ModelImageLength(const TSimOptions& options);

// A device refuses what it cannot hold, answering "<error<len>>": a
// configuration write whose image is not its model's length (any length is
// taken when the versions choose no editor), and a password longer than
// kMaxSimPassword. What it holds stays as it was.
class TSimDevice {
 public:
  // Opens its line and starts answering on it at once. Throws
  // std::invalid_argument for an image too long for a "config" frame (or a
  // pseudo-terminal asked for on Windows), std::system_error when the system
  // gives no pseudo-terminal.
  explicit TSimDevice(TSimOptions options = {});
  ~TSimDevice();
  TSimDevice(const TSimDevice&) = delete;
  TSimDevice& operator=(const TSimDevice&) = delete;

  // What a client opens: the terminal side ("/dev/pts/7") or the in-process
  // line's name ("loop:1"), a path as PortDevicePath gives it.
  const std::string& Path() const;

  // Fault modes and settings; thread-safe, effective from the next request.
  void SetSilent(bool silent);              // no answers at all
  void SetNoise(const std::string& bytes);  // sent before every answer frame
  void SetBursts(int count, int gapMs);     // answers split into `count` bursts
  void SetAnswerDelay(int ms);
  void SetPaced(bool paced);
  void SetWriteError(const std::string& detail);  // empty: writes are accepted
  void SetVersion(std::uint8_t swMinor, std::uint8_t swMajor, std::uint8_t hwMinor,
                  std::uint8_t hwMajor);
  void SetImage(const std::string& image);  // throws as the constructor does
  void SetFirmwareErrorAt(int block);       // 0: every block is taken
  // Sends "<key<#" + 6-byte value + ">>" as a second frame after the next answer.
  void QueueKey(const std::string& value);
  // The port disappears: the line is closed for good, as when the cable is
  // pulled.
  void Disappear();
  // Faults tied to a request: `prefix` is matched against the start of each
  // request frame ("<login<", "<config<?", "<fw<"); an empty prefix clears.
  // The port disappears as soon as such a request has arrived, unanswered,
  // as when the cable is pulled in the middle of that exchange.
  void DisappearOn(const std::string& prefix);
  // Such a request is answered with `bytes` exactly as given instead of its
  // own answer (garbage, half a frame, an oversized frame...).
  void SetRawAnswer(const std::string& prefix, const std::string& bytes);

  // What the device has seen and holds.
  std::vector<std::string> Requests() const;  // every request frame, in order
  // When the first byte of each request arrived, in the same order.
  std::vector<std::chrono::steady_clock::time_point> RequestTimes() const;
  std::size_t RequestCount() const;
  std::string Image() const;             // current configuration (after writes)
  std::string LastWrittenImage() const;  // image of the last accepted write
  std::string Password() const;
  std::string Gid() const;
  bool LoggedIn() const;
  // The blocks of the last update that ended with every block taken, joined.
  std::string Firmware() const;
  std::size_t FirmwareUpdates() const;  // updates completed so far
  // Configuration reads answered with the image, and writes taken and
  // answered "ok", each counted once its answer has gone out whole (not
  // replaced by SetRawAnswer, not cut off by Disappear): what a client may
  // rightly report as done.
  std::size_t ConfirmedReads() const;
  std::size_t ConfirmedWrites() const;

 private:
  struct TImpl;
  std::unique_ptr<TImpl> FImpl;
};
