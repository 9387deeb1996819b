// tunewell: the window program.
//
//   tunewell [--port PATH]... [--log FILE] [--demo MODEL] [--screenshot FILE]
//
// --port adds a device path to the offered ports (repeatable), for example the
// terminal of the simulator kxsim. --log appends every frame exchanged with
// the device to FILE. --demo starts a simulated device of MODEL (KX-21 ...
// KX-82) inside the program and connects to it; no real port is opened.
// --screenshot draws the window once into FILE (PNG) and exits.
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QTranslator>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "app/main_window.h"
#include "link/exchange_log.h"
#include "link/serial_port.h"
#ifdef TW_WITH_DEMO
#include "sim/demo_device.h"
#endif

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
  QTranslator qtTranslator;
  if (qtTranslator.load("qtbase_ru", QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
    app.installTranslator(&qtTranslator);

  std::vector<std::string> extraPorts;
  QString screenshot;
  QString logPath;
  QString demoModel;
  const QStringList args = app.arguments();
  for (qsizetype i = 1; i < args.size(); ++i) {
    if (args[i] == "--port" && i + 1 < args.size()) {
      extraPorts.push_back(args[++i].toStdString());
    } else if (args[i] == "--screenshot" && i + 1 < args.size()) {
      screenshot = args[++i];
    } else if (args[i] == "--log" && i + 1 < args.size()) {
      logPath = args[++i];
    } else if (args[i] == "--demo" && i + 1 < args.size()) {
      demoModel = args[++i];
    } else {
      std::fprintf(stderr,
                   "usage: tunewell [--port PATH]... [--log FILE] [--demo MODEL] "
                   "[--screenshot FILE]\n");
      return 2;
    }
  }

  // A log that cannot be written is refused before anything is sent.
  std::unique_ptr<TExchangeLog> log;
  if (!logPath.isEmpty()) {
    log = std::make_unique<TExchangeLog>(QFile::encodeName(logPath).toStdString());
    if (!log->IsOpen()) {
      std::fprintf(stderr, "tunewell: %s\n", log->Error().c_str());
      return 4;
    }
  }
#ifdef TW_WITH_DEMO
  std::unique_ptr<TSimDevice> demo;
  if (!demoModel.isEmpty()) {
    TSimOptions options;
    std::string error;
    if (!DemoDeviceOptions(demoModel.toStdString(), options, error)) {
      std::fprintf(stderr, "tunewell: %s\n", error.c_str());
      return 2;
    }
    demo = std::make_unique<TSimDevice>(options);
  }
#else
  if (!demoModel.isEmpty()) {
    std::fprintf(stderr, "tunewell: this build has no demonstration mode\n");
    return 2;
  }
#endif

  // Extra ports are offered while their device node exists, so that a
  // simulator that goes away counts as a pulled cable.
  TfrmMain window(nullptr, [extraPorts] {
    std::vector<std::string> ports = EnumVirtualComPorts();
    for (const std::string& path : extraPorts)
      if (QFileInfo::exists(QString::fromStdString(path))) ports.push_back(path);
    return ports;
  });
  window.SetExchangeLog(log.get());
#ifdef TW_WITH_DEMO
  if (demo) window.SetDemo(demoModel, demo->Path());
#endif
  if (QScreen* screen = window.screen())
    window.move(screen->availableGeometry().center() - window.rect().center());
  window.show();
  // The demonstration device is there at once: connect as the technician would.
#ifdef TW_WITH_DEMO
  if (demo) QTimer::singleShot(0, &window, [&window] { window.btnConnect->click(); });
#endif

  if (!screenshot.isEmpty()) {
    QTimer::singleShot(500, &window, [&] {
      const bool saved = window.grab().save(screenshot, "PNG");
      app.exit(saved ? 0 : 1);
    });
  }
  return app.exec();
}
