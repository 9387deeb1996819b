/*
 * Builds the request frames sent to a device and takes a binary one apart again. Asking and
 * logging in use text frames, images and GIDs binary ones, and DataOfRequest gets the data back
 * out of a finished binary frame.
 */
#include "session/protocol.h"

#include <cstdint>

#include "link/codec.h"

std::string VersionRequest() {
  return TextFrame(kVersionCommand, kAskArgument);
}

std::string LoginRequest(std::string_view password) {
  return TextFrame(kLoginCommand, password);
}

std::string PasswordRequest(std::string_view password) {
  return TextFrame(kPasswordCommand, password);
}

std::string ConfigReadRequest() {
  return TextFrame(kConfigCommand, kAskArgument);
}

std::string ConfigWriteRequest(std::string_view image) {
  return BinaryFrame(kConfigCommand, image);
}

std::string DataOfRequest(std::string_view frame, std::string_view command) {
  // Appended rather than "<" + a temporary, which GCC 12 at -O2 takes for an
  // overlapping copy (-Wrestrict).
  std::string head = "<";
  head.append(command).append("<#");
  if (!frame.starts_with(head) || !frame.ends_with(">>")) return {};
  // The head ends in "#", so it cannot overlap the closing ">>" and the subtraction cannot run
  // below zero.
  std::string_view rest = frame.substr(head.size(), frame.size() - head.size() - 2);
  if (rest.empty()) return {};
  // A set top bit in the first byte means the length takes two bytes, otherwise one.
  const std::size_t prefix = (static_cast<unsigned char>(rest[0]) & 0x80) != 0 ? 2 : 1;
  if (rest.size() < prefix) return {};
  const std::uint32_t length = DecodeLength7(rest.substr(0, prefix));
  rest.remove_prefix(prefix);
  // The length counts the image and its checksum byte.
  if (length == 0 || rest.size() != length) return {};
  // For a GID the length is 7: six bytes of data and the checksum that is compared next.
  const std::string_view image = rest.substr(0, length - 1);
  if (static_cast<std::uint8_t>(rest.back()) != Crc8(image)) return {};
  return std::string(image);
}

std::string GidReadRequest() {
  return TextFrame(kProducerCommand, kAskArgument);
}

std::string GidWriteRequest(std::string_view gid) {
  return BinaryFrame(kProducerCommand, gid);
}

std::string FirmwareInitRequest() {
  return TextFrame(kInitCommand, "");
}

std::string StatusEntry(std::string_view command, std::string_view status) {
  std::string entry = "<";
  entry.append(command).append("><").append(status).append(">");
  return entry;
}
