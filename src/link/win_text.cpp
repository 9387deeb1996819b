/*
 * Converts text between UTF-8 and UTF-16 in two passes, one to measure and one to fill, and turns
 * Windows error codes into messages. WindowsErrorText sends common causes to SystemErrorText
 * through a matching errno value. Other codes go to SystemMessage, which narrows the text Windows
 * supplies.
 */
#include "link/win_text.h"

#include <cerrno>

#include "link/system_error.h"

std::wstring Widen(const std::string& utf8) {
  // The API treats a zero length as an error, so an empty string is answered here.
  if (utf8.empty()) return {};
  const int n =
      MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  // With an explicit input length the count includes no terminating zero.
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

std::string Narrow(const wchar_t* wide, int length) {
  if (length <= 0) return {};
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, length, nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, length, utf8.data(), n, nullptr, nullptr);
  return utf8;
}

std::string SystemMessage(DWORD error) {
  wchar_t* text = nullptr;
  const DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message = n > 0 ? Narrow(text, static_cast<int>(n)) : std::string();
  // Windows allocated this buffer; it is released only after Narrow has copied it.
  if (text) LocalFree(text);
  while (!message.empty() && (message.back() == '\r' || message.back() == '\n' ||
                              message.back() == '.' || message.back() == ' '))
    message.pop_back();
  if (message.empty()) message = "системная ошибка " + std::to_string(error);
  return message;
}

std::string WindowsErrorText(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return SystemErrorText(ENOENT);
    case ERROR_ACCESS_DENIED:
      return SystemErrorText(EACCES);
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      return SystemErrorText(ENOSPC);
    case ERROR_WRITE_PROTECT:
      return SystemErrorText(EROFS);
    case ERROR_DIRECTORY:
      return SystemErrorText(ENOTDIR);
    default:
      return SystemMessage(error);
  }
}
