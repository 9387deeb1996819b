// Names that stand for something other than data kept on a disk: a named
// pipe, a terminal or another device, a socket. Opening a pipe waits for its
// other end, reading a terminal waits for a key, and what is written into
// them is gone; so configuration files, images, firmware, logs and journals
// are read and written only as regular files (a command takes "-" for stdin
// or stdout where it can use them).
#pragma once

#include <string>

// Why `path` (links followed) is no file to read or write, as a Russian text
// that follows "...: " ("это канал (FIFO), а не обычный файл"); empty for
// a regular file, a folder, or a name that does not exist.
std::string SpecialFileProblem(const std::string& path);

// Opens `path` like open(2) (on Windows _wopen, the name in UTF-8) with
// `flags`, files made with permissions 0666 less the umask, without ever
// waiting for the far end of a pipe; what turns out to be a pipe, a device or
// a socket is closed again. -1 on failure, with `why` (Russian, to follow
// "...: ") saying what it was or what the system said.
int OpenFileOnly(const std::string& path, int flags, std::string& why);

#ifdef _WIN32
// What a handle whose GetFileType is `type` is, when it is no disk file (as
// SpecialFileProblem says it); empty for a disk file.
std::string SpecialFileTypeText(unsigned long type);
#endif
