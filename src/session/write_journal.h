// The journal of writes: one CSV line per write attempt, so that a series of
// devices leaves a record of which device got which object number and how
// each write ended. tunewell-cli keeps it (write --journal FILE.csv) and the
// window's series list is saved in the same form.
//
//   time,port,editor,hardware,firmware,gid,object,exit,message
//   2026-12-13T04:31:07Z,/dev/ttyACM0,KX-44,9.10,5.9,030B00000001,000017,0,Конфигурация записана
//   успешно!
//
// UTF-8, fields separated by commas; a field holding a comma or a double quote
// is put in double quotes with its quotes doubled (RFC 4180). A message of
// several lines is joined with " / ", so that every attempt is one line. A
// field a spreadsheet would run as a formula (one starting with "=", "+",
// "-", "@", a tab or a CR) gets an apostrophe in front, so that it shows as
// the text it is. The file is appended to; one the command makes gets the
// header line first. It must be a regular file: a pipe or a device is refused.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "editors/file_json.h"  // ObjectNumber
#include "link/iso_time.h"      // the time column

// What is known of one write attempt; empty where it is not known (no device
// answered, no GID on this hardware, no object number in the configuration).
struct TJournalEntry {
  std::chrono::system_clock::time_point Time;
  std::string Port;
  std::string Editor;
  std::string Hw;
  std::string Sw;
  std::string Gid;
  std::string Object;
  int Exit = 0;
  std::string Message;
};

// The entry as one CSV line, with its line break.
std::string JournalLine(const TJournalEntry& entry);
// A whole journal of the entries: the header, then a line each.
std::string JournalText(const std::vector<TJournalEntry>& entries);

class TWriteJournal {
 public:
  // Opens `path` for appending, or makes it and writes the header; check
  // Error().
  explicit TWriteJournal(const std::string& path);
  ~TWriteJournal();
  TWriteJournal(const TWriteJournal&) = delete;
  TWriteJournal& operator=(const TWriteJournal&) = delete;

  // Why the file could not be opened or written (Russian); empty while neither.
  const std::string& Error() const { return FError; }

  // Appends the entry's line with one write and flushes it to the disk, so
  // that neither a crash nor another writer of the same file leaves half a
  // line. False, and Error(), when it could not.
  bool Append(const TJournalEntry& entry);

 private:
  bool WriteWhole(const std::string& text);

  std::string FPath;
  int FFile = -1;
  bool FBreakFirst = false;  // the file ends inside a line
  std::string FError;
};
