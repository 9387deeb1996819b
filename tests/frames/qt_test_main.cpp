// GoogleTest main with a QApplication, for widget tests without a screen.
#include <gtest/gtest.h>

#include <QApplication>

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
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
