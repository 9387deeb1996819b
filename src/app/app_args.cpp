/*
 * Turns the command line into a TAppOptions in one left-to-right pass and supplies the fixed help
 * and version texts. Each argument is tried as help, version, a Qt option and then a program
 * option, and the first problem ends the pass. Nothing is printed here: main shows the text and
 * picks the exit code. Fields filled before an error keep their values, so the options count only
 * after an empty result.
 */
#include "app/app_args.h"

#include <string_view>

namespace {

// Qt's own command-line options: those followed by a value, and the rest.
// QApplication takes them out of the arguments it is given.
constexpr std::string_view kQtValueOptions[] = {
    "-platform", "-platformpluginpath", "-platformtheme", "-plugin",  "-qwindowgeometry",
    "-qwindowicon", "-qwindowtitle",    "-session",       "-display", "-geometry",
    "-style",    "-stylesheet",         "-name",          "-title"};
constexpr std::string_view kQtFlags[] = {"-reverse", "-widgetcount", "-nograb", "-dograb",
                                         "-sync"};

enum class TQtOption { None, Complete, ValueFollows };

TQtOption QtOption(std::string_view arg) {
  for (const std::string_view option : kQtFlags)
    if (arg == option) return TQtOption::Complete;
  // The character after the name must be "=", so "-stylesheet=a.qss" passes over "-style" (it has
  // "s" at index 6) and matches its own entry.
  for (const std::string_view option : kQtValueOptions) {
    if (arg == option) return TQtOption::ValueFollows;
    // "-style=fusion" carries its value.
    if (arg.starts_with(option) && arg.size() > option.size() && arg[option.size()] == '=')
      return TQtOption::Complete;
  }
  return TQtOption::None;
}

}  // namespace

std::string ParseAppArgs(const std::vector<std::string>& args, TAppOptions& options) {
  struct TOption {
    std::string_view Name;
    std::string* Value;
  };
  // The targets point into the caller's options, so a repeated option overwrites: the last value
  // wins.
  const TOption valued[] = {{"--log", &options.Log},
                            {"--demo", &options.Demo},
                            {"--screenshot", &options.Screenshot},
                            {"--pages", &options.Pages}};
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string arg = args[i];
    // Help ends the pass, leaving later arguments unchecked; --version goes on, so a mistake after
    // it is still reported.
    if (arg == "-h" || arg == "--help") {
      options.Help = true;
      return {};
    }
    if (arg == "--version") {
      options.Version = true;
      continue;
    }
    if (const TQtOption qt = QtOption(arg); qt != TQtOption::None) {
      // The extra ++i steps over the value, so "fusion" in "-style fusion" is not taken for an
      // unknown option.
      if (qt == TQtOption::ValueFollows && ++i == args.size())
        return "ключу " + arg + " нужно значение";
      continue;
    }
    // "--log=FILE" as well as "--log FILE".
    std::string value;
    bool valueGiven = false;
    // Splits at the first "=": "--log=a=b" gives "--log" and "a=b".
    if (const std::size_t eq = arg.find('='); arg.starts_with("--") && eq != std::string::npos) {
      value = arg.substr(eq + 1);
      arg.resize(eq);
      valueGiven = true;
    }
    std::string* target = nullptr;
    if (arg == "--port") {
      // The pointer to the new element holds because Ports does not grow again before the value is
      // stored.
      options.Ports.emplace_back();
      target = &options.Ports.back();
    }
    for (const TOption& option : valued)
      if (arg == option.Name) target = option.Value;
    if (target == nullptr) return "неизвестный ключ " + arg;
    // "--log=" counts as given and is refused below as empty, instead of swallowing the next
    // argument.
    if (!valueGiven) {
      if (i + 1 == args.size()) return "ключу " + arg + " нужно значение";
      value = args[++i];
    }
    if (value.empty()) return "ключу " + arg + " нужно непустое значение";
    *target = value;
  }
  // Checked after the loop so that --pages may precede --demo. Empty means "not given", since
  // empty values are refused above.
  if (!options.Pages.empty() && options.Demo.empty()) return "ключ --pages работает только с --demo";
  return {};
}

// Written by hand: a changed option or exit code in ParseAppArgs or main must be repeated here.
std::string AppHelp() {
  return "Использование: tunewell [КЛЮЧИ]\n"
         "Окно программы настройки GSM-коммуникаторов KX: поиск порта, чтение, правка и\n"
         "запись конфигурации прибора, файлы конфигурации (.cfg), пароль, GID, прошивка.\n"
         "\n"
         "  --port ПУТЬ         предлагать и это устройство среди портов, пока оно есть\n"
         "                      (можно повторять), например терминал имитатора kxsim\n"
         "  --log ЖУРНАЛ        дописывать в файл ЖУРНАЛ каждый кадр обмена с прибором\n"
         "                      (пароль заменяется на ****)\n"
         "  --demo МОДЕЛЬ       демонстрационный режим: имитатор прибора внутри программы,\n"
         "                      настоящий порт не открывается. МОДЕЛЬ - KX-21, KX-22,\n"
         "                      KX-41 ... KX-44, KX-81, KX-82 (в любом регистре) или\n"
         "                      версии прибора и прошивки, например 9.3/5.5\n"
         "  --screenshot ФАЙЛ   нарисовать окно в ФАЙЛ (PNG) и завершиться\n"
         "  --pages ПАПКА       (с --demo) нарисовать каждую страницу редактора в ПАПКУ\n"
         "                      (01-1.png, ..., список - pages.tsv) и завершиться\n"
         "  -h, --help          эта справка\n"
         "  --version           версия программы\n"
         "\n"
         "Принимаются и стандартные ключи Qt (-platform ИМЯ, -style ИМЯ, -reverse ...).\n"
         "Окну нужен дисплей; без него: xvfb-run -a tunewell ...\n"
         "\n"
         "Коды возврата: 0 - окно закрыто (или выведена справка); 1 - снимок или\n"
         "страницы не сохранены, демонстрационный прибор не ответил; 2 - ошибка в\n"
         "командной строке; 4 - журнал не открывается.\n";
}

// TW_VERSION must expand to a string literal, as it is joined to its neighbours at compile time.
std::string AppVersion() {
  return "tunewell " TW_VERSION "\n";
}
