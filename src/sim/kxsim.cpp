// kxsim: a KX device on a pseudo-terminal, for trying the program and the CLI
// without hardware. Prints the terminal's path on its first line, then answers
// until interrupted.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <exception>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>

#include "editors/cp1251.h"
#include "editors/editor_select.h"
#include "editors/kx_config.h"
#include "editors/model_cards.h"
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
    "  --image ФАЙЛ          образ конфигурации той длины, что у редактора для этих\n"
    "                        версий (по умолчанию нулевые байты этой длины; без\n"
    "                        редактора - 194 байта)\n"
    "  --gid HEX12           GID, 12 шестнадцатеричных цифр (по умолчанию 000000000000)\n"
    "  --write-error ТЕКСТ   отклонять запись конфигурации с этим пояснением\n"
    "  --unpaced             отвечать без задержки, а не со скоростью линии прибора\n"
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
    "  --link ПУТЬ           создать по этому пути ссылку на терминал (прежняя\n"
    "                        ссылка заменяется) и удалить её при остановке: путь\n"
    "                        остаётся тем же, когда имитатор запускают снова\n"
    "  --commands            менять поведение по строкам стандартного ввода (каждая\n"
    "                        строка задаёт поведение целиком): behave - отвечать\n"
    "                        как прибор; silent - молчать; noise HEX - шум перед\n"
    "                        ответами; bursts N МС - ответы частями; garble HEX -\n"
    "                        вместо каждого ответа эти байты; counts - вывести\n"
    "                        строку \"counts ЗАПРОСЫ ЧТЕНИЯ ЗАПИСИ\" (см. ниже),\n"
    "                        поведение не меняется\n"
    "  --variants            перечислить варианты редакторов, по одному в строке:\n"
    "                        модель, аппаратная версия и версия ПО, которые его\n"
    "                        выбирают, вариант; затем завершиться\n"
    "  -h, --help            эта справка\n"
    "  --version             версия программы\n"
    "\n"
    "При остановке в поток ошибок выводится число запросов и число чтений и\n"
    "записей конфигурации, подтверждённых прибором: ответ (образ или ok) ушёл\n"
    "целиком.\n"
    "\n"
    "Коды возврата: 0 - остановлен сигналом (или выведена справка); 1 - нет\n"
    "псевдотерминала или ссылки на него; 2 - ошибка в командной строке.\n";

[[noreturn]] void Fail(const std::string& message) {
  std::cerr << "kxsim: " << message << "\nПодробнее: kxsim --help\n";
  std::exit(2);
}

// Which versions make which model, from the editors' own selection: one line
// per model with the versions of each of its editor variants, firmware
// versions of one hardware together.
std::string ModelsHelp() {
  std::string text =
      "\nМодели и версии, с которыми имитатор отвечает как прибор этой модели\n"
      "(по версии ПО на вариант редактора):\n";
  for (const TCardLine& line : ModelCards()) {
    std::string row = EditorName(line.Kind);
    row.resize(std::max<std::size_t>(row.size(), 7), ' ');
    std::string hw;
    for (const TEditorVariant& v : EditorVariants()) {
      if (v.Choice.Kind != line.Kind) continue;
      if (v.Versions.Hw == hw) {
        row += ", " + v.Versions.Sw;
        continue;
      }
      if (!hw.empty()) row += "; ";
      hw = v.Versions.Hw;
      row += "--hw " + hw + " --sw " + v.Versions.Sw;
    }
    text += "  " + row + "\n";
  }
  return text;
}

[[noreturn]] void Usage() {
  std::cout << kUsage << ModelsHelp() << std::flush;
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

// "X.Y" -> major X, minor Y.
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

// The terminal's own path changes with every start; a program that is to
// find the device again after it was stopped and started opens this link.
// Made under another name and renamed, so that it never points nowhere
// while an old one is replaced.
bool MakeLink(const std::string& link, const std::string& target, std::string& error) {
  const std::string fresh = link + ".new";
  unlink(fresh.c_str());
  if (symlink(target.c_str(), fresh.c_str()) != 0 || rename(fresh.c_str(), link.c_str()) != 0) {
    error = SystemErrorText(errno);
    unlink(fresh.c_str());
    return false;
  }
  return true;
}

// Removes the link unless another simulator has taken it over since.
void RemoveLink(const std::string& link, const std::string& target) {
  char buffer[4096];
  const ssize_t n = readlink(link.c_str(), buffer, sizeof buffer);
  if (n > 0 && std::string_view(buffer, static_cast<std::size_t>(n)) == target)
    unlink(link.c_str());
}

// One line of the standard input with --commands: the whole behaviour from
// now on. False (and the device behaving) for a line that names none.
bool ApplyBehaviour(TSimDevice& device, const std::string& line) {
  device.SetSilent(false);
  device.SetNoise({});
  device.SetBursts(1, 40);
  device.SetRawAnswer({}, {});
  std::istringstream words(line);
  std::string word;
  words >> word;
  try {
    if (word == "behave") return true;
    if (word == "silent") {
      device.SetSilent(true);
      return true;
    }
    std::string hex;
    if ((word == "noise" || word == "garble") && words >> hex) {
      if (word == "noise")
        device.SetNoise(HexDecode(hex));
      else
        device.SetRawAnswer("<", HexDecode(hex));  // every request starts so
      return true;
    }
    int count = 0;
    int gapMs = 0;
    if (word == "bursts" && words >> count >> gapMs && count >= 1 && gapMs >= 0) {
      device.SetBursts(count, gapMs);
      return true;
    }
  } catch (const std::exception&) {
  }
  return false;
}

// The reader of --commands stops touching the device once it is going away.
std::mutex GCommandMutex;
bool GStopping = false;

}  // namespace

int main(int argc, char** argv) {
  TSimOptions options;
  bool silent = false;
  std::string noise;
  int bursts = 1;
  int gapMs = 40;
  std::optional<int> keyEverySeconds;
  std::string link;
  bool commands = false;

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
      {"--link", true,
       [&](const std::string& o, const std::string& v) {
         if (v.empty()) Fail(o + ": путь не может быть пустым");
         link = v;
       }},
      {"--commands", false, [&](const std::string&, const std::string&) { commands = true; }},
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
  // An image of another model's size would be refused by every read as the
  // device's fault: said here, before a terminal is offered.
  if (const std::size_t length = ModelImageLength(options);
      length != 0 && options.Image.size() != length) {
    const std::string hw = std::to_string(options.HwMajor) + "." + std::to_string(options.HwMinor);
    const std::string sw = std::to_string(options.SwMajor) + "." + std::to_string(options.SwMinor);
    Fail("--image: в образе " + std::to_string(options.Image.size()) + " " +
         BytesWord(options.Image.size()) + ", а у " +
         EditorName(ChooseEditor(hw, sw).Kind) + " (" + hw + ", " + sw + ") образ конфигурации " +
         std::to_string(length) + " " + BytesWord(length) + "; версии задаются ключами --hw и --sw");
  }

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

  std::string linkError;
  if (!link.empty() && !MakeLink(link, device->Path(), linkError)) {
    std::cerr << "kxsim: не удалось создать ссылку \"" << link << "\": " << linkError << "\n";
    return 1;
  }
  std::cout << device->Path() << std::endl;

  if (commands) {
    // Detached: it may sit in a read of the standard input when the program ends.
    std::thread([&device] {
      std::string line;
      while (std::getline(std::cin, line)) {
        std::lock_guard lock(GCommandMutex);
        if (GStopping) return;
        if (line == "counts") {
          std::cout << "counts " << device->RequestCount() << ' ' << device->ConfirmedReads() << ' '
                    << device->ConfirmedWrites() << std::endl;
          continue;
        }
        if (!ApplyBehaviour(*device, line))
          std::cerr << "kxsim: непонятная команда \"" << line << "\", отвечаю как прибор\n";
      }
    }).detach();
  }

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
  {
    std::lock_guard lock(GCommandMutex);
    GStopping = true;
  }
  // The line goes first: no answer leaves after the counts below are taken.
  device->Disappear();
  if (!link.empty()) RemoveLink(link, device->Path());
  std::cerr << "kxsim: остановлен, запросов: " << device->RequestCount()
            << ", подтверждено чтений: " << device->ConfirmedReads()
            << ", записей: " << device->ConfirmedWrites() << "\n";
  return 0;
}
