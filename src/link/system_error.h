// The system's reason for a failed file or device operation, in the words
// the program's Russian messages use.
#pragma once

#include <string>

// A Russian text for the common errno values (missing file or folder, no
// permission, disk full or over quota, read-only file system, a folder where a
// file was expected, a file where a folder was), starting with a small letter
// so that it follows "...: "; the system's own description for the rest.
std::string SystemErrorText(int error);
