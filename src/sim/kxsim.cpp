// kxsim: a KX device on a pseudo-terminal, for trying the program and the CLI
// without hardware. Prints the terminal's path on its first line, then answers
// until interrupted.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "link/codec.h"
#include "sim/sim_device.h"

namespace {

constexpr const char* kUsage =
    "Usage: kxsim [options]\n"
    "Simulated KX device on a pseudo-terminal; prints its path, runs until Ctrl+C.\n"
    "  --hw MAJOR.MINOR      hardware version (default 9.3)\n"
    "  --sw MAJOR.MINOR      firmware version (default 2.5)\n"
    "  --password TEXT       access password, at most 8 characters (default 9072)\n"
    "  --image FILE          configuration image (default: zero bytes, as many as the\n"
    "                        editor for the versions has; 194 without one)\n"
    "  --gid HEX12           GID, 12 hex digits (default 000000000000)\n"
    "  --write-error TEXT    refuse configuration writes with this detail\n"
    "  --unpaced             answer at full speed instead of 38400 baud\n"
    "  --silent              never answer\n"
    "  --noise TEXT          send TEXT before every answer\n"
    "  --bursts N            split answers into N bursts\n"
    "  --gap MS              silence between bursts (default 40)\n"
    "  --delay MS            think time before answering (default 2)\n"
    "  --key-every SECONDS   present key 0x000000000001, 2, ... this often\n"
    "  --key HEX12           present this key once after the first login (repeatable)\n"
    "  --new-sw MAJOR.MINOR  firmware version after a completed firmware update\n"
    "                        (default: unchanged)\n"
    "  --fw-error-at N       refuse block N (from 1) of every firmware update\n"
    "  --variants            list every editor variant, one a line: model, hardware and\n"
    "                        firmware versions that choose it, variant; then exit\n"
    "  --help                this text\n";

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "kxsim: " << message << "\n(--help for usage)\n";
  std::exit(2);
}

[[noreturn]] void Usage() {
  std::cout << kUsage << std::flush;
  std::exit(0);
}

// One command-line option: its name, whether a value follows it, and what it
// does with the option's name (for messages) and its value.
struct TOption {
  std::string_view Name;
  bool TakesValue;
  std::function<void(const std::string& option, const std::string& value)> Apply;
};

int ToInt(const std::string& option, const std::string& text, int low, int high) {
  try {
    std::size_t used = 0;
    const int value = std::stoi(text, &used);
    if (used == text.size() && value >= low && value <= high) return value;
  } catch (const std::exception&) {
  }
  Fail(option + ": expected a number from " + std::to_string(low) + " to " + std::to_string(high) +
       ", got \"" + text + "\"");
}

// "9.10" -> major 9, minor 10.
void ToVersion(const std::string& option, const std::string& text, std::uint8_t& major,
               std::uint8_t& minor) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) Fail(option + ": expected MAJOR.MINOR, got \"" + text + "\"");
  major = static_cast<std::uint8_t>(ToInt(option, text.substr(0, dot), 0, 255));
  minor = static_cast<std::uint8_t>(ToInt(option, text.substr(dot + 1), 0, 255));
}

// The image file, refused unless it is a regular file of 1 to kMaxSimImage bytes.
// Only that much is ever read: "/dev/zero" or a pipe would otherwise never end.
std::string ReadImage(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail("cannot open image file \"" + path + "\": " + std::strerror(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail("the image \"" + path + "\" is not a regular file");
  }
  std::string image(kMaxSimImage + 1, '\0');
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      Fail("cannot read image file \"" + path + "\": " + std::strerror(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got == 0) Fail("the image file is empty");
  if (got > kMaxSimImage)
    Fail("the image file holds more than " + std::to_string(kMaxSimImage) +
         " bytes, the most a configuration frame carries");
  image.resize(got);
  return image;
}

// Six bytes from 12 hexadecimal digits (a GID or a key).
std::string SixBytes(const std::string& option, const std::string& hex) {
  // Digits only: stoi alone would also take a sign or a space ("-1", " f").
  if (hex.size() != 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(option + ": expected 12 hexadecimal digits");
  return HexDecode(hex);
}

// 48-bit value, most significant byte first.
std::string KeyValue(std::uint64_t n) {
  std::string bytes(6, '\0');
  for (int i = 5; i >= 0; --i, n >>= 8) bytes[static_cast<std::size_t>(i)] = static_cast<char>(n);
  return bytes;
}

// Zero bytes as long as the image of the editor the versions choose, so that
// every model can read the device as it starts; the simulator's own default
// for versions without an editor model.
std::string DefaultImage(const TSimOptions& options) {
  return std::string(ModelImageLength(options), '\0');
}

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options;
  bool silent = false;
  std::string noise;
  int bursts = 1;
  int gapMs = 40;
  std::optional<int> keyEverySeconds;

  const TOption table[] = {
      {"--help", false, [](const std::string&, const std::string&) { Usage(); }},
      {"--variants", false,
       [](const std::string&, const std::string&) {
         for (const TEditorVariant& v : EditorVariants())
           std::cout << EditorName(v.Choice.Kind) << ' ' << v.Versions.Hw << ' ' << v.Versions.Sw
                     << ' ' << v.Choice.Variant << '\n';
         std::exit(0);
       }},
      {"-h", false, [](const std::string&, const std::string&) { Usage(); }},
      {"--hw", true,
       [&](const std::string& o, const std::string& v) {
         ToVersion(o, v, options.HwMajor, options.HwMinor);
       }},
      {"--sw", true,
       [&](const std::string& o, const std::string& v) {
         ToVersion(o, v, options.SwMajor, options.SwMinor);
       }},
      {"--password", true,
       [&](const std::string& o, const std::string& v) {
         // The device compares the bytes it receives, which the program sends
         // in Windows-1251; a UTF-8 password could never be matched.
         std::string problem;
         if (!DevicePassword(v, options.Password, problem)) Fail(o + ": " + problem);
         if (options.Password.size() > kMaxSimPassword)
           Fail(o + ": at most " + std::to_string(kMaxSimPassword) +
                " characters, as the device holds");
       }},
      {"--image", true,
       [&](const std::string&, const std::string& v) { options.Image = ReadImage(v); }},
      {"--gid", true,
       [&](const std::string& o, const std::string& v) { options.Gid = SixBytes(o, v); }},
      {"--key", true,
       [&](const std::string& o, const std::string& v) {
         options.KeysAfterLogin.push_back(SixBytes(o, v));
       }},
      {"--write-error", true,
       [&](const std::string& o, const std::string& v) {
         // Shown by the program as Windows-1251 text, as a device sends it.
         options.WriteError = Utf8ToCp1251(v);
         if (options.WriteError.empty()) Fail(o + ": the detail must not be empty");
       }},
      {"--unpaced", false, [&](const std::string&, const std::string&) { options.Paced = false; }},
      {"--silent", false, [&](const std::string&, const std::string&) { silent = true; }},
      {"--noise", true, [&](const std::string&, const std::string& v) { noise = v; }},
      {"--bursts", true,
       [&](const std::string& o, const std::string& v) { bursts = ToInt(o, v, 1, 1000); }},
      {"--gap", true,
       [&](const std::string& o, const std::string& v) { gapMs = ToInt(o, v, 0, 10000); }},
      {"--delay", true,
       [&](const std::string& o, const std::string& v) {
         options.AnswerDelayMs = ToInt(o, v, 0, 60000);
       }},
      {"--new-sw", true,
       [&](const std::string& o, const std::string& v) {
         ToVersion(o, v, options.NewSwMajor, options.NewSwMinor);
       }},
      {"--fw-error-at", true,
       [&](const std::string& o, const std::string& v) {
         options.FirmwareErrorAt = ToInt(o, v, 1, 1000000);
       }},
      {"--key-every", true,
       [&](const std::string& o, const std::string& v) {
         keyEverySeconds = ToInt(o, v, 1, 86400);
       }},
  };
  auto find = [&](std::string_view name) -> const TOption* {
    for (const TOption& option : table)
      if (option.Name == name) return &option;
    return nullptr;
  };

  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const TOption* option = find(arg);
    if (option == nullptr) Fail("unknown option \"" + arg + "\"");
    std::string value;
    if (option->TakesValue) {
      if (i + 1 >= argc) Fail(arg + ": value missing");
      // "--noise --silent" is an option typed without its value: taken as
      // the value, it would swallow the option the user meant.
      if (find(argv[i + 1]) != nullptr)
        Fail(arg + ": value missing (\"" + argv[i + 1] + "\" is an option)");
      value = argv[++i];
    }
    option->Apply(arg, value);
  }

  // Blocked before the device thread starts, so that only this thread takes them.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

  if (options.Image.empty()) options.Image = DefaultImage(options);

  std::optional<TSimDevice> device;
  try {
    device.emplace(options);
  } catch (const std::exception& e) {
    std::cerr << "kxsim: no pseudo-terminal: " << e.what() << "\n";
    return 1;
  }
  device->SetSilent(silent);
  device->SetNoise(noise);
  device->SetBursts(bursts, gapMs);

  std::cout << device->Path() << std::endl;

  std::uint64_t keyNumber = 0;
  for (;;) {
    int signal = -1;
    if (keyEverySeconds) {
      const timespec timeout{*keyEverySeconds, 0};
      signal = sigtimedwait(&stopSignals, nullptr, &timeout);
      if (signal < 0 && errno == EAGAIN) {
        device->QueueKey(KeyValue(++keyNumber));
        continue;
      }
    } else {
      sigwait(&stopSignals, &signal);
    }
    if (signal == SIGINT || signal == SIGTERM) break;
  }
  std::cerr << "kxsim: stopped after " << device->RequestCount() << " requests\n";
  return 0;
}
