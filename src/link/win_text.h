// Texts between the program (UTF-8) and the Windows wide API, and the
// system's own description of an error. Windows only.
#pragma once

#include <windows.h>

#include <string>

// UTF-8 to UTF-16 for the wide API.
std::wstring Widen(const std::string& utf8);

// `length` UTF-16 characters to UTF-8.
std::string Narrow(const wchar_t* wide, int length);
inline std::string Narrow(const std::wstring& wide) {
  return Narrow(wide.data(), static_cast<int>(wide.size()));
}

// The system's description of `error`, in the language Windows speaks to the
// user, without its trailing full stop and line break.
std::string SystemMessage(DWORD error);

// The reason for a failed file or port operation as the program's Russian
// messages say it: the common causes in the words of SystemErrorText (the
// same on every system), SystemMessage for the rest.
std::string WindowsErrorText(DWORD error);
