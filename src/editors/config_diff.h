// What differs between two configurations, as their editors write them
// (ToJson), so that formatting and members an editor ignores never count.
// Shared by the command line's diff and verified write.
#pragma once

#include <string>
#include <vector>

#include "editors/editor_select.h"

// One line per difference, "KEY: A -> B" with A and B as compact JSON values
// ("(нет)" for a side that lacks the member): differing "versionsw" and
// "versionhw" first, then the members in the first side's order, then those
// only the second side has. Members of arrays are named KEY[i], members of
// objects inside them KEY[i].MEMBER. Texts that are not JSON are compared as
// one value named "(конфигурация)".
std::vector<std::string> ConfigDifferences(const std::string& jsonA, const TVersions& a,
                                           const std::string& jsonB, const TVersions& b);
