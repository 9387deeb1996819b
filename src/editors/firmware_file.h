// Firmware files (".dmp"): a text file of lines, one block of firmware bytes
// in hexadecimal per "<fw<...>>" line, and a "<version<HW.HW.SW.SW>>" line
// naming the hardware the firmware is for and the firmware version it brings.
//
// A partly written firmware leaves a device that no longer starts, so the
// whole file is read and judged here before the window or the command line
// sends anything: a file that would stop half way is refused whole.
// Shared by the window and the command line.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editors/config_file.h"

// Real firmware files hold a few hundred kilobytes; the command queue could
// not take more than about 160 MB of blocks anyway.
inline constexpr TFileLimit kFirmwareFileLimit{32 * 1024 * 1024, "файла прошивки"};

// A firmware file as read, before it is held against a device.
struct TFirmwareFile {
  bool HasVersion = false;  // a version line was found
  std::string Hw;           // its hardware text ("9.3"), when HasVersion
  std::string Sw;           // the firmware version it brings ("2.6"), when HasVersion
  // One ready frame per firmware line, in file order:
  // "<fw<#" + EncodeLength7(n) + block + Crc8(block) + ">>".
  std::vector<std::string> Frames;
  // The first fault in the file (with its line number), in Russian; empty
  // when the file is sound. A file with a fault yields no frames at all.
  std::string Problem;
};

// Reads a firmware file's text. Lines end in LF or CR LF. Lines that begin
// neither with "<version" nor with "<fw<" are ignored. Faults: a version or
// firmware line without its closing ">>", a version text that is not
// "A.B.C.D", version lines that disagree, a firmware line with an odd number
// of digits or a character that is not a hexadecimal digit, a block too long
// for a frame, and a file without any firmware line.
TFirmwareFile ReadFirmwareFile(std::string_view text);

// What stands against sending `file` to a device with hardware `deviceHw`
// through a command queue with `freeSlots` free places, of which `reserved`
// are needed besides the blocks (the update's start, a configuration write); empty
// when nothing does. The hardware check comes first: a file for another
// device is named so even when it has other faults.
std::string FirmwareFileRefusal(const TFirmwareFile& file, const std::string& deviceHw,
                                std::size_t freeSlots, std::size_t reserved);

// The window's texts for the firmware update, shared with the command line.
inline constexpr char kFirmwareOtherDevice[] = "Прошивка не соотвествует устройству!";
inline constexpr char kFirmwareWritten[] = "Прошивка записана успешно!";
inline constexpr char kFirmwareWriteError[] = "Ошибка записи ПО!";

// "Смена прошивки с версии " + from + " на " + to
std::string FirmwareChangeQuestion(const std::string& from, const std::string& to);
