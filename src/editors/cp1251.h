// Windows-1251, the only code page the devices speak. Texts in models are
// Windows-1251 byte strings; the window and JSON files use UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string Cp1251ToUtf8(std::string_view text);
// Characters Windows-1251 cannot hold become '?'; malformed UTF-8 bytes too.
std::string Utf8ToCp1251(std::string_view text);

// Whether a UTF-8 text (typed into an edit, or read from a file) can be kept
// in a device's text field exactly as it stands: every character is in
// Windows-1251 and none is NUL. Anything else would be stored otherwise than
// given: Utf8ToCp1251 makes the character '?', and the device ends the text
// at a NUL. When it cannot, `offending` (if given) gets the first character
// to blame, as UTF-8: "\0" for a NUL, U+FFFD for bytes that are no UTF-8.
bool CanStoreAsDeviceText(std::string_view utf8, std::string* offending = nullptr);

// A UTF-8 text made safe to show on a terminal, in a message box or in HTML:
// control characters (U+0000 to U+001F, U+007F, U+0080 to U+009F) become
// visible escapes "\x1B", and so does every byte that is no UTF-8, so that no
// text read from a file or a device can clear a screen, set a terminal's
// title or cut a line. Everything else stays as it is.
std::string VisibleText(std::string_view utf8);

// The bytes a password typed as UTF-8 is sent as. False, with a Russian
// `problem`, when it cannot be sent as typed: characters the device's code page
// lacks would silently become '?', "<" or ">" would end the frame early and
// set a different password than the one typed, locking the technician out, and
// a leading "#" would make the device read the frame as binary data.
bool DevicePassword(std::string_view typed, std::string& bytes, std::string& problem);
