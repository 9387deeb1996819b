#include "session/protocol.h"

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
