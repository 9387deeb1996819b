// tunewell: the window program. `tunewell --help` (app_args.cpp) lists its
// options; help, version and mistakes on the command line are answered
// before Qt starts, so without a display as well.
//
// --pages (with --demo) draws the window once a page of the device's editor
// into DIR (a tall page once a screenful: 01-1.png, 01-2.png, 02-1.png, ...),
// lists them in DIR/pages.tsv (file, page title, "shown" or "hidden" for a
// page the settings hide, screenful) and exits; script/screenshot --all makes
// its gallery so.
#include <QAbstractItemView>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTabWidget>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/app_args.h"
#include "app/main_window.h"
#include "link/exchange_log.h"
#include "link/serial_port.h"
#include "sim/demo_device.h"
#include "ui/editor_frame.h"
#ifdef _WIN32
// windows.h (through win_text.h) before shellapi.h, which needs it.
#include "link/win_text.h"

#include <shellapi.h>
#endif

namespace {

#ifdef _WIN32
// Windows hands a program its command line in UTF-16; argv holds it in the
// ANSI code page, which cannot carry every file name.
std::vector<std::string> ProgramArgs(int, char**) {
  std::vector<std::string> args;
  int count = 0;
  if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 1; i < count; ++i) args.push_back(Narrow(std::wstring(wide[i])));
    LocalFree(wide);
  }
  return args;
}

// A window program has no console of its own. Started from one (for --help,
// --version or a mistake on its command line), it writes to that console,
// unless its output already goes to a file or a pipe.
void UseParentConsole() {
  const auto unattached = [](DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE ||
           GetFileType(handle) == FILE_TYPE_UNKNOWN;
  };
  if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
  if (unattached(STD_OUTPUT_HANDLE)) std::freopen("CONOUT$", "w", stdout);
  if (unattached(STD_ERROR_HANDLE)) std::freopen("CONOUT$", "w", stderr);
}
#else
std::vector<std::string> ProgramArgs(int argc, char** argv) {
  return {argv + 1, argv + argc};
}
void UseParentConsole() {}
#endif

// Draws every page of the window's editor into `dir` and lists them in
// dir/pages.tsv. A page taller than the panel is drawn once a screenful,
// scrolled down each time. A page the settings hide is drawn as well (and
// said to be hidden), so that the gallery shows all there is.
bool DrawPages(TfrmMain& window, const QString& dir) {
  auto* tabs = window.Editor() ? window.Editor()->findChild<QTabWidget*>() : nullptr;
  QFile list(QDir(dir).filePath("pages.tsv"));
  if (tabs == nullptr || !QDir().mkpath(dir) || !list.open(QIODevice::WriteOnly | QIODevice::Text))
    return false;
  QTextStream out(&list);
  for (int i = 0; i < tabs->count(); ++i) {
    const bool shown = tabs->isTabVisible(i);
    tabs->setTabVisible(i, true);
    tabs->setCurrentIndex(i);
    // A list shows its first row selected, so that the gallery shows how a
    // selection looks.
    for (auto* view : tabs->widget(i)->findChildren<QAbstractItemView*>())
      if (view->model() != nullptr && !view->currentIndex().isValid())
        view->setCurrentIndex(view->model()->index(0, 0));
    QApplication::processEvents();
    auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(i));
    QScrollBar* bar = scroll != nullptr ? scroll->verticalScrollBar() : nullptr;
    for (int part = 1;; ++part) {
      const QString file = QString::asprintf("%02d-%d.png", i + 1, part);
      if (!window.grab().save(QDir(dir).filePath(file), "PNG")) return false;
      out << file << '\t' << tabs->tabText(i) << '\t' << (shown ? "shown" : "hidden") << '\t'
          << part << '\n';
      if (bar == nullptr || bar->value() >= bar->maximum()) break;
      bar->setValue(bar->value() + bar->pageStep());
      QApplication::processEvents();
    }
    tabs->setTabVisible(i, shown);
  }
  return true;
}

}  // namespace

int main(int argc, char* argv[]) {
  UseParentConsole();
  TAppOptions options;
  if (const std::string problem = ParseAppArgs(ProgramArgs(argc, argv), options);
      !problem.empty()) {
    std::fprintf(stderr, "tunewell: %s\nПодробнее: tunewell --help\n", problem.c_str());
    return 2;
  }
  if (options.Help || options.Version) {
    std::fputs((options.Help ? AppHelp() : AppVersion()).c_str(), stdout);
    return 0;
  }

  // A log that cannot be written is refused before anything is sent.
  std::unique_ptr<TExchangeLog> log;
  if (!options.Log.empty()) {
    log = std::make_unique<TExchangeLog>(options.Log);
    if (!log->IsOpen()) {
      std::fprintf(stderr, "tunewell: %s\n", log->Error().c_str());
      return 4;
    }
  }
  std::unique_ptr<TSimDevice> demo;
  if (!options.Demo.empty()) {
    TSimOptions simOptions;
    std::string error;
    if (!DemoDeviceOptions(options.Demo, simOptions, error)) {
      std::fprintf(stderr, "tunewell: %s\n", error.c_str());
      return 2;
    }
    demo = std::make_unique<TSimDevice>(simOptions);
  }

  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator qtTranslator;
  if (qtTranslator.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTranslator);
  const QString screenshot = QFile::decodeName(options.Screenshot.c_str());
  const QString pagesDir = QFile::decodeName(options.Pages.c_str());
  const std::vector<std::string> extraPorts = options.Ports;

  // Extra ports are offered while their device node exists, so that a
  // simulator that goes away counts as a pulled cable.
  TfrmMain window(nullptr, [extraPorts] {
    std::vector<std::string> ports = EnumVirtualComPorts();
    for (const std::string& path : extraPorts)
      if (QFileInfo::exists(QString::fromStdString(path))) ports.push_back(path);
    return ports;
  });
  window.SetExchangeLog(log.get());
  // Dialogs and the task bar take the window's icon.
  QApplication::setWindowIcon(window.windowIcon());
  if (demo)
    window.SetDemo(QString::fromStdString(DemoModelName(options.Demo)), demo->Path());
  window.show();
  // The demonstration device is there at once: connect as the technician would.
  if (demo) QTimer::singleShot(0, &window, [&window] { window.btnConnect->click(); });

  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &window, [&] {
      const bool saved = window.grab().save(screenshot, "PNG");
      app.exit(saved ? 0 : 1);
    });
  }
  if (!pagesDir.isEmpty()) {
    // Once the demonstration device is logged in its editor shows the
    // factory configuration; the pages are drawn then.
    auto* wait = new QTimer(&window);
    int ticks = 0;
    QObject::connect(wait, &QTimer::timeout, &window, [&, wait] {
      if (window.LinkState() == lsLoggedIn && window.Editor() != nullptr) {
        wait->stop();
        app.exit(DrawPages(window, pagesDir) ? 0 : 1);
      } else if (++ticks > 200) {
        wait->stop();
        std::fprintf(stderr, "tunewell: the demonstration device did not log in\n");
        app.exit(1);
      }
    });
    wait->start(50);
  }
  return app.exec();
}
