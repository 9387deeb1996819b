// Port names: their natural order, and the choice of virtual COM ports from
// the Windows DOS device table (plain data, so it runs everywhere).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/serial_port.h"

namespace {

TEST(PortNameLess, OrdersDigitRunsByValue) {
  const struct {
    const char* a;
    const char* b;
  } ordered[] = {
      {"ttyACM2", "ttyACM10"}, {"COM3", "COM12"},       {"COM9", "COM10"}, {"ttyACM9", "ttyUSB0"},
      {"COM1", "COM1a"},       {"ttyACM01", "ttyACM1"}, {"COM", "COM0"},   {"ttyACM1x", "ttyACM2"},
  };
  for (const auto& c : ordered) {
    EXPECT_TRUE(PortNameLess(c.a, c.b)) << c.a << " < " << c.b;
    EXPECT_FALSE(PortNameLess(c.b, c.a)) << c.b << " < " << c.a;
  }
  EXPECT_FALSE(PortNameLess("COM7", "COM7"));
}

TEST(SelectVirtualComPorts, TakesComNamesOnTheVcpDriverInNaturalOrder) {
  const std::vector<TDosDevice> table = {
      {"COM12", "\\Device\\VCP1"},
      {"C:", "\\Device\\HarddiskVolume2"},
      {"COM1", "\\Device\\Serial0"},  // the board's own port
      {"COM3", "\\Device\\VCP0"},
      {"com4", "\\Device\\VCP2"},       // the driver names its ports in capitals
      {"COM5", "\\Device\\vcp3"},       // another driver's name
      {"COM6", "\\Device\\USBSER000"},  // a USB modem
      {"LPT1", "\\Device\\VCP4"},
      {"COM3", "\\Device\\VCP0"},  // listed twice: offered once
      {"COM7", "VCP5"},            // no path separator before the name
  };
  EXPECT_EQ(SelectVirtualComPorts(table), (std::vector<std::string>{"COM3", "COM12"}));
  EXPECT_TRUE(SelectVirtualComPorts({}).empty());
}

}  // namespace
