// What differs between two configurations, as their editors write them
// (ToJson), so that formatting and members an editor ignores never count.
// Shared by the command line's diff and verified write.
#pragma once

#include <string>
#include <vector>

#include "editors/captions.h"
#include "editors/editor_select.h"
#include "editors/kx_config.h"

// One line per difference, "KEY: A -> B" with A and B as compact JSON values
// ("(нет)" for a side that lacks the member): differing "versionsw" and
// "versionhw" first, then the members in the first side's order, then those
// only the second side has. Members of arrays are named KEY[i], members of
// objects inside them KEY[i].MEMBER. Texts that are not JSON are compared as
// one value named "(конфигурация)".
std::vector<std::string> ConfigDifferences(const std::string& jsonA, const TVersions& a,
                                           const std::string& jsonB, const TVersions& b);

// Said when the labelled differences are none but the configurations differ.
inline constexpr char kOnlyHiddenDifferText[] =
    "Конфигурации различаются только в полях, которые окно редактора не показывает.";

// The same differences in the words of the editor's pages: one line per
// difference, "Page › Group › Caption: A → B", with values as the editor
// shows them (entry texts, "да"/"нет", event codes under their names, the
// APN's three parts apart, an empty text as "(пусто)"). A secret is never
// shown: a changed one reads "Caption: изменён" (one side missing: "••••"
// against "(нет)"). Only what the window shows
// counts: a field neither side's editor (`editorA`, `editorB`, loaded with
// the two configurations) shows now is left out, by IKXConfig::Shows, as the
// pages and the printed sheet leave it out. A member the catalogue does not
// name keeps its key, so no other difference is dropped. Control characters
// in the lines are made visible (VisibleText).
std::vector<std::string> LabelledDifferences(const TCaptionTable& captions,
                                             const std::string& jsonA, const TVersions& a,
                                             const IKXConfig& editorA, const std::string& jsonB,
                                             const TVersions& b, const IKXConfig& editorB);
