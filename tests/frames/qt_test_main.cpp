// GoogleTest main with a QApplication, for widget tests without a screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

int main(int argc, char** argv) {
  // Also when the runner lists the tests outside CTest's environment.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
#ifdef _WIN32
  // On Windows the offscreen platform takes its fonts from a folder of font
  // files, Qt's own by default, which Qt no longer ships; without one every
  // letter is a box as wide as the font is high and every width measured is
  // wrong. The system's fonts are what the window draws with.
  if (qEnvironmentVariable("QT_QPA_PLATFORM") == QLatin1String("offscreen") &&
      qEnvironmentVariableIsEmpty("QT_QPA_FONTDIR"))
    qputenv("QT_QPA_FONTDIR",
            (qEnvironmentVariable("WINDIR", QStringLiteral("C:\\Windows")) + "\\Fonts").toLocal8Bit());
#endif
  // The register and the settings the window keeps go to a folder of this
  // run's own, never to the user's.
  const QTemporaryDir home;
  if (home.isValid()) {
    qputenv("XDG_DATA_HOME", (home.path() + "/data").toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", (home.path() + "/config").toLocal8Bit());
    qunsetenv("TUNEWELL_REGISTER");
  }
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
