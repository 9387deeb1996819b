// The words of the KX protocol: command names, the request frames built from
// them, and what a device's answers are called. The window, the command line
// and the simulated device all take them from here.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

inline constexpr std::string_view kVersionCommand = "version";
inline constexpr std::string_view kLoginCommand = "login";
inline constexpr std::string_view kPasswordCommand = "password";
inline constexpr std::string_view kConfigCommand = "config";
inline constexpr std::string_view kProducerCommand = "producer";  // the GID
inline constexpr std::string_view kInitCommand = "init";          // starts a firmware update
inline constexpr std::string_view kFirmwareCommand = "fw";        // one firmware block
// Frames a device sends on its own: a key presented at its reader.
inline constexpr std::string_view kKeyFrame = "key";
// Status frames of an answer.
inline constexpr std::string_view kOkStatus = "ok";
inline constexpr std::string_view kErrorStatus = "error";
// The argument of a request that asks for data.
inline constexpr std::string_view kAskArgument = "?";

// Every device talks at this rate (8 data bits, no parity, one stop bit).
inline constexpr int kBaudRate = 38400;

// The password a device leaves the factory with; every login starts with it.
inline constexpr char kDefaultPassword[] = "9072";
// The longest access password a device keeps.
inline constexpr std::size_t kMaxPasswordLength = 8;
// A GID is 48 bits, most significant byte first.
inline constexpr std::size_t kGidBytes = 6;
// The most of a device's refusal that is shown.
inline constexpr std::size_t kMaxReplyDetail = 100;

std::string VersionRequest();                            // "<version<?>>"
std::string LoginRequest(std::string_view password);     // Windows-1251 bytes
std::string PasswordRequest(std::string_view password);  // Windows-1251 bytes
std::string ConfigReadRequest();                         // "<config<?>>"
// "<config<#" + prefix + image + Crc8(image) + ">>"; throws TLengthError for
// an image no frame can carry.
std::string ConfigWriteRequest(std::string_view image);
// The data a binary request of `command` carries ("config": the image of a
// ConfigWriteRequest, "producer": the GID of a GidWriteRequest); empty for
// any other frame.
std::string DataOfRequest(std::string_view frame, std::string_view command);
std::string GidReadRequest();                   // "<producer<?>>"
std::string GidWriteRequest(std::string_view gid);  // the GID's bytes
std::string FirmwareInitRequest();              // "<init<>>"

// "<" + name + ">" + "<" + status + ">": a normalised status reply, such as
// "<login><ok>".
std::string StatusEntry(std::string_view command, std::string_view status);
