#include <unistd.h>

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>

namespace {

std::string Utf8(const wchar_t* wide) {
  const int n = WideCharToMultiByte(CP_UTF8, 0, wide, -1, nullptr, 0, nullptr, nullptr);
  if (n <= 1) return {};
  std::string utf8(static_cast<std::size_t>(n), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide, -1, utf8.data(), n, nullptr, nullptr);
  utf8.pop_back();  // the terminating NUL
  return utf8;
}

// The console shows the program's UTF-8 messages as such while it runs, and
// gets its own code page back afterwards.
class TUtf8Console {
 public:
  TUtf8Console() : FOld(GetConsoleOutputCP()) { SetConsoleOutputCP(CP_UTF8); }
  ~TUtf8Console() {
    if (FOld != 0) SetConsoleOutputCP(FOld);
  }

 private:
  UINT FOld;
};

}  // namespace

// The wide entry point: arguments (file names, passwords) arrive as typed,
// not squeezed through the ANSI code page, and go on as UTF-8 like everywhere.
int wmain(int argc, wchar_t** argv) {
  // Images and configuration files pass through stdin and stdout byte for
  // byte: no CR LF translation, no end of input at Ctrl-Z.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  const TUtf8Console console;
  std::vector<std::string> args;
  for (int i = 1; i < argc; ++i) args.push_back(Utf8(argv[i]));
  return RunCli(args, std::cin, std::cout, std::cerr, false, _isatty(_fileno(stdout)) != 0);
}

#else

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  return RunCli(args, std::cin, std::cout, std::cerr, isatty(STDERR_FILENO) != 0,
                isatty(STDOUT_FILENO) != 0);
}

#endif
