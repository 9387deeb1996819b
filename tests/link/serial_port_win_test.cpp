// The Windows serial port where no device is needed: port paths, and why an
// open fails (a missing port, a file that is no port, a speed the port does
// not take) in the program's Russian.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "link/serial_port.h"

namespace {

TEST(PortDevicePath, PutsBareNamesInTheDeviceNamespace) {
  const struct {
    const char* name;
    const char* path;
  } cases[] = {
      {"COM1", "\\\\.\\COM1"},
      {"COM12", "\\\\.\\COM12"},  // above COM9 only this form opens
      {"\\\\.\\COM3", "\\\\.\\COM3"},
      {"//./COM4", "//./COM4"},
  };
  for (const auto& c : cases) EXPECT_EQ(PortDevicePath(c.name), c.path) << c.name;
}

TEST(SerialOpenErrorText, TellsTheWindowsCausesApart) {
  const std::string path = "\\\\.\\COM7";
  const struct {
    DWORD error;
    std::string says;
  } cases[] = {
      {ERROR_FILE_NOT_FOUND, "не найден"},
      {ERROR_PATH_NOT_FOUND, "не найден"},
      // Windows refuses a port held by another program as access denied.
      {ERROR_ACCESS_DENIED, "занят другой программой"},
      {ERROR_SHARING_VIOLATION, "занят другой программой"},
      {ERROR_INVALID_FUNCTION, "не является последовательным портом"},
      {ERROR_NOT_SUPPORTED, "не является последовательным портом"},
      {ERROR_INVALID_PARAMETER, "не поддерживает нужные параметры"},
      {ERROR_GEN_FAILURE, "Не удалось открыть порт \\\\.\\COM7: "},
  };
  for (const auto& c : cases) {
    const std::string text = SerialOpenErrorText(path, static_cast<int>(c.error));
    EXPECT_NE(text.find(c.says), std::string::npos) << c.error << ": " << text;
    EXPECT_NE(text.find(path), std::string::npos) << c.error << ": " << text;
    EXPECT_EQ(text.find("dialout"), std::string::npos) << c.error << ": " << text;
  }
  // The system's own words follow for the rest.
  const std::string other = SerialOpenErrorText(path, ERROR_GEN_FAILURE);
  EXPECT_GT(other.size(), std::string("Не удалось открыть порт \\\\.\\COM7: ").size()) << other;
}

TEST(OpenSerialPort, ReportsWhyItFailed) {
  const std::filesystem::path plain =
      std::filesystem::temp_directory_path() /
      ("tunewell-not-a-port-" + std::to_string(GetCurrentProcessId()));
  std::ofstream(plain) << "x";
  const struct {
    std::string path;
    int baud;
    std::string says;
  } cases[] = {
      {"\\\\.\\COM250", 38400, "не найден"},
      {plain.string(), 38400, "не является последовательным портом"},
      {plain.string(), 12345, "не поддерживает нужные параметры"},
  };
  for (const auto& c : cases) {
    TPortHandle handle = 7;
    std::string reason;
    EXPECT_FALSE(OpenSerialPort(c.path, handle, c.baud, &reason)) << c.path;
    EXPECT_EQ(handle, kInvalidPortHandle) << c.path;
    EXPECT_NE(reason.find(c.says), std::string::npos) << c.path << ": " << reason;
  }
  // The file was closed again: it can be removed.
  EXPECT_TRUE(std::filesystem::remove(plain));
}

}  // namespace
