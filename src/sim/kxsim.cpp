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
#include "link/system_error.h"
#include "sim/sim_device.h"

namespace {

constexpr const char* kUsage =
    "Использование: kxsim [КЛЮЧИ]\n"
    "Имитатор прибора KX на псевдотерминале: выводит путь к терминалу и отвечает,\n"
    "пока его не остановят (Ctrl+C).\n"
    "\n"
    "  --hw X.Y              аппаратная версия (по умолчанию 9.3)\n"
    "  --sw X.Y              версия ПО (по умолчанию 2.5)\n"
    "  --password ТЕКСТ      пароль доступа, не более 8 символов (по умолчанию 9072)\n"
    "  --image ФАЙЛ          образ конфигурации (по умолчанию нулевые байты, столько,\n"
    "                        сколько у редактора для этих версий; без редактора - 194)\n"
    "  --gid HEX12           GID, 12 шестнадцатеричных цифр (по умолчанию 000000000000)\n"
    "  --write-error ТЕКСТ   отклонять запись конфигурации с этим пояснением\n"
    "  --unpaced             отвечать без задержки, а не со скоростью 38400 бод\n"
    "  --silent              никогда не отвечать\n"
    "  --noise ТЕКСТ         посылать ТЕКСТ перед каждым ответом\n"
    "  --bursts N            делить ответы на N частей\n"
    "  --gap МС              пауза между частями (по умолчанию 40)\n"
    "  --delay МС            задержка перед ответом (по умолчанию 2)\n"
    "  --key-every СЕКУНДЫ   с этим периодом прикладывать ключи 0x000000000001, 2, ...\n"
    "  --key HEX12           приложить этот ключ один раз после первого входа\n"
    "                        (можно повторять)\n"
    "  --new-sw X.Y          версия ПО после завершённой смены прошивки\n"
    "                        (по умолчанию прежняя)\n"
    "  --fw-error-at N       отклонять блок N (с 1) каждой смены прошивки\n"
    "  --variants            перечислить варианты редакторов, по одному в строке:\n"
    "                        модель, аппаратная версия и версия ПО, которые его\n"
    "                        выбирают, вариант; затем завершиться\n"
    "  -h, --help            эта справка\n"
    "  --version             версия программы\n"
    "\n"
    "Коды возврата: 0 - остановлен сигналом (или выведена справка); 1 - нет\n"
    "псевдотерминала; 2 - ошибка в командной строке.\n";

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "kxsim: " << message << "\nПодробнее: kxsim --help\n";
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
  Fail(option + ": нужно число от " + std::to_string(low) + " до " + std::to_string(high) +
       ", указано \"" + text + "\"");
}

// "9.10" -> major 9, minor 10.
void ToVersion(const std::string& option, const std::string& text, std::uint8_t& major,
               std::uint8_t& minor) {
  const auto dot = text.find('.');
  if (dot == std::string::npos) Fail(option + ": нужна версия X.Y, указано \"" + text + "\"");
  major = static_cast<std::uint8_t>(ToInt(option, text.substr(0, dot), 0, 255));
  minor = static_cast<std::uint8_t>(ToInt(option, text.substr(dot + 1), 0, 255));
}

// The image file, refused unless it is a regular file of 1 to kMaxSimImage bytes.
// Only that much is ever read: "/dev/zero" or a pipe would otherwise never end.
std::string ReadImage(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) Fail("не удалось открыть файл образа \"" + path + "\": " + SystemErrorText(errno));
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    Fail("образ \"" + path + "\" - не обычный файл");
  }
  std::string image(kMaxSimImage + 1, '\0');
  std::size_t got = 0;
  while (got < image.size()) {
    const ssize_t n = read(fd, image.data() + got, image.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int err = errno;
      close(fd);
      Fail("не удалось прочитать файл образа \"" + path + "\": " + SystemErrorText(err));
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  close(fd);
  if (got == 0) Fail("файл образа пуст");
  if (got > kMaxSimImage)
    Fail("в файле образа больше " + std::to_string(kMaxSimImage) +
         " байт - больше, чем вмещает кадр конфигурации");
  image.resize(got);
  return image;
}

// Six bytes from 12 hexadecimal digits (a GID or a key).
std::string SixBytes(const std::string& option, const std::string& hex) {
  // Digits only: stoi alone would also take a sign or a space ("-1", " f").
  if (hex.size() != 12 || hex.find_first_not_of("0123456789abcdefABCDEF") != std::string::npos)
    Fail(option + ": нужно 12 шестнадцатеричных цифр");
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
      {"--version", false,
       [](const std::string&, const std::string&) {
         std::cout << "kxsim " TW_VERSION "\n";
         std::exit(0);
       }},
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
           Fail(o + ": не более " + std::to_string(kMaxSimPassword) +
                " символов, как хранит прибор");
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
         if (options.WriteError.empty()) Fail(o + ": пояснение не может быть пустым");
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
    if (option == nullptr) Fail("неизвестный ключ \"" + arg + "\"");
    std::string value;
    if (option->TakesValue) {
      if (i + 1 >= argc) Fail(arg + ": не указано значение");
      // "--noise --silent" is an option typed without its value: taken as
      // the value, it would swallow the option the user meant.
      if (find(argv[i + 1]) != nullptr)
        Fail(arg + ": не указано значение (\"" + argv[i + 1] + "\" - это ключ)");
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
    std::cerr << "kxsim: нет псевдотерминала: " << e.what() << "\n";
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
  std::cerr << "kxsim: остановлен, запросов: " << device->RequestCount() << "\n";
  return 0;
}
