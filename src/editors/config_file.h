// Configuration files (".cfg"): the editor's JSON object plus "versionsw" and
// "versionhw", written indented, plain ASCII (every other character as a \u
// escape), CR LF line ends. Shared by the window and the command line.
#pragma once

#include <cstddef>
#include <string>

#include "editors/editor_select.h"

// The file text for an editor's ToJson text. When the editor's text is not a
// JSON object it is returned unchanged (with CR LF line ends).
std::string RenderConfigFile(const std::string& editorJson, const TVersions& versions);

// "versionhw" / "versionsw" of a file's text; empty texts when the text is not a
// JSON object with at least one member, when a member is missing, or when a
// version holds a control character (a NUL, a line break: no device reports
// such a version, and shown or compared it would mislead). `problem` (when
// given) gets the Russian reason where there is one to tell beyond "not a
// configuration file": the parser's (ParseFileJson) or the version's.
TVersions ReadFileVersions(const std::string& text, std::string* problem = nullptr);

// Why `version` can be no version: "в версии «9.10\x00» управляющий символ"
// (shown with VisibleText); empty when it can.
std::string VersionProblem(const std::string& version);

// The save name: extension exactly ".cfg" ("conf.txt" and "conf.CFG" give
// "conf.cfg"; "conf" gives "conf.cfg").
std::string ConfigFileName(const std::string& chosen);

// The name a configuration is offered to be saved under: model, object number
// and date joined by "_" with ".cfg" ("KX-44_000101_2026-12-14.cfg"). An empty
// part is left out; a character no file name may hold on Windows or Linux (a
// slash, a colon, a control character) becomes "_".
std::string SuggestedConfigName(const std::string& model, const std::string& object,
                                const std::string& date);

// The most a file read here may hold, and what it is called when a larger one
// is refused.
struct TFileLimit {
  std::size_t Bytes;
  const char* What;  // Russian, genitive: "файла конфигурации"
};
// Real configuration files stay under 10 KB and images under 1 KB; the limits
// stop a wrong choice (a disk image, /dev/zero) long before memory runs short.
inline constexpr TFileLimit kConfigFileLimit{1024 * 1024, "файла конфигурации"};
inline constexpr TFileLimit kImageFileLimit{64 * 1024, "образа конфигурации"};

// The Russian message refusing `name` (a path, or "stdin") as larger than `limit`.
std::string FileTooLargeText(const std::string& name, const TFileLimit& limit);

// Reads a whole file; false and a Russian `error` when it cannot be read,
// holds more than `limit` allows, or is no regular file (a pipe, a device or a
// socket, which could hold the reader for ever: SpecialFileProblem).
bool ReadWholeFile(const std::string& path, std::string& content, std::string& error,
                   const TFileLimit& limit = kConfigFileLimit);

// The refusal ReadWholeFile (`forWriting` false) or WriteFileAtomically
// (true) gives `path` for being a pipe, a device or a socket, to be had before
// anything else is done; empty when it is none.
std::string SpecialFileRefusal(const std::string& path, bool forWriting);

// Saves `content` under `path` so that a failed write never destroys what was
// there: a temporary file beside the target is written, synced and renamed
// over it. A symbolic link (or a chain of them) is followed and the file it
// leads to is replaced, so the link stays. What exists and is neither a
// regular file nor a directory (a pipe, a terminal, "/dev/null") is refused:
// a pipe nobody reads would hold the writer for ever, and what goes into a
// device is no saved file. A replaced file keeps its permissions; one the user
// may not write is refused and left alone. False and a Russian `error` on
// failure.
bool WriteFileAtomically(const std::string& path, const std::string& content, std::string& error);
