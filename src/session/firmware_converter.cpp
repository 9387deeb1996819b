#include "session/firmware_converter.h"

#include <filesystem>
#include <system_error>

#ifdef _WIN32
#include <process.h>
#include <windows.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kHexExtension = ".hex";
constexpr std::string_view kDumpExtension = ".dmp";

fs::path PathOf(const std::string& utf8) {
  return fs::path(std::u8string(utf8.begin(), utf8.end()));
}

// What stands at `path` now, to tell a fresh output from an old file.
struct TStamp {
  bool Exists = false;
  fs::file_time_type Time{};
  std::uintmax_t Size = 0;
  bool operator==(const TStamp&) const = default;
};

TStamp StampOf(const fs::path& path) {
  std::error_code error;
  TStamp stamp;
  stamp.Exists = fs::is_regular_file(path, error);
  if (!stamp.Exists) return stamp;
  stamp.Time = fs::last_write_time(path, error);
  stamp.Size = fs::file_size(path, error);
  return stamp;
}

// Runs `program` with the two arguments and waits; its exit code, or -1 when
// it could not be started.
int RunAndWait(const std::string& program, const std::string& first, const std::string& second) {
#ifdef _WIN32
  // Each argument quoted, so that blanks in folder names stay inside it.
  auto wide = [](const std::string& text) { return PathOf(text).wstring(); };
  auto quoted = [](const std::wstring& text) { return L"\"" + text + L"\""; };
  const std::wstring exe = wide(program), a = quoted(wide(first)), b = quoted(wide(second));
  const std::wstring q = quoted(exe);
  const wchar_t* argv[] = {q.c_str(), a.c_str(), b.c_str(), nullptr};
  const intptr_t code = _wspawnv(_P_WAIT, exe.c_str(), argv);
  return code < 0 ? -1 : static_cast<int>(code);
#else
  std::string a0 = program, a1 = first, a2 = second;
  char* argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program.c_str(), nullptr, nullptr, argv, environ) != 0) return -1;
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  return 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
#endif
}

}  // namespace

const char* ConverterName() {
#ifdef _WIN32
  return "crypthex.exe";
#else
  return "crypthex";
#endif
}

bool IsHexFirmwareName(std::string_view name) {
  return name.ends_with(kHexExtension);
}

std::string DumpNameFor(const std::string& hex) {
  std::string dump = hex.substr(0, hex.size() - kHexExtension.size());
  dump.append(kDumpExtension);
  return dump;
}

std::string ProgramDir() {
#ifdef _WIN32
  wchar_t buffer[32768];
  const DWORD n = GetModuleFileNameW(nullptr, buffer, 32768);
  if (n == 0 || n >= 32768) return {};
  const std::u8string dir = fs::path(std::wstring(buffer, n)).parent_path().u8string();
  return std::string(dir.begin(), dir.end());
#else
  std::error_code error;
  const fs::path self = fs::read_symlink("/proc/self/exe", error);
  return error ? std::string() : self.parent_path().string();
#endif
}

std::string ConvertHexFirmware(const std::string& dir, const std::string& hex, std::string& dump) {
  const fs::path program = PathOf(dir) / ConverterName();
  std::error_code error;
  if (dir.empty() || !fs::is_regular_file(program, error)) return kConverterMissingText;
  const std::u8string programText = program.u8string();
  const std::string programName(programText.begin(), programText.end());
  const std::string output = DumpNameFor(hex);
  const TStamp before = StampOf(PathOf(output));
  const int code = RunAndWait(programName, hex, output);
  if (code < 0) return kConverterNotStartedText + programName;
  if (code != 0)
    return kConverterFailedText + std::to_string(code) + ").\n" + kNothingSentText;
  const TStamp after = StampOf(PathOf(output));
  if (!after.Exists || (before.Exists && after == before))
    return kConverterNoOutputText + output + ".\n" + kNothingSentText;
  dump = output;
  return {};
}
