// The APN triple as devices store it: '"apn","user","pass"'.
#pragma once

#include <string>
#include <string_view>

#include "editors/field_types.h"

// '"' + apn + '","' + user + '","' + pass + '"' (three empty parts give '"","",""').
std::string ApnToText(const TApnTriple& apn);

// Every double quote removed, the rest split at commas: fields 1, 2 and 3; a
// missing field is empty. A comma inside a part thus shifts the rest, and a
// quote inside a part is lost, as on the device.
TApnTriple ApnFromText(std::string_view text);

// Whether `c` can be kept inside the APN, the user or the password. The
// device drops every double quote and splits the text at every comma, so
// neither survives in any of the three (a comma in the APN itself would also
// shift the user and password along). The key filter of the APN edits and
// the reading of files apply this one rule.
bool ApnCharAllowed(char c);

// A Russian sentence (without its full stop) naming the first part of `apn`
// that holds a character ApnCharAllowed refuses; empty when all three can be
// stored as they are.
std::string ApnTextProblem(const TApnTriple& apn);

// Reads a stored text as ApnFromText does, but refuses it (false, with a
// Russian sentence in `problem`) where that reading would not give back the
// parts as written: a comma or quote inside a quoted part, a quote inside a
// bare one, or more than three parts. `apn` is set only on success.
bool ApnFromTextExact(std::string_view text, TApnTriple& apn, std::string& problem);
