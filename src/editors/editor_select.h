// Naming a device and choosing its editor from the hardware and firmware
// versions. Shared by the window and the command line.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "editors/kx_config.h"
#include "editors/model_cards.h"

struct TEditorChoice {
  TEditorKind Kind = TEditorKind::None;
  int Variant = 0;
  bool operator==(const TEditorChoice&) const = default;
};

struct TVersions {
  std::string Hw;  // "9.3": major and minor joined by "."
  std::string Sw;  // "2.5"
};

// From the four bytes of a version report: b0 firmware minor, b1 firmware
// major, b2 hardware minor, b3 hardware major. `bytes` must hold at least 4.
TVersions VersionsFromReport(std::string_view bytes);

// "KX-41 v 9.10    FirmWare v 2.5" and the like, as the title strip shows it.
// The device as its hardware names it: "KX-41 v 9.3".
std::string DeviceName(const std::string& hw);
// Its model alone: "KX-41"; empty for hardware of no known model.
std::string DeviceModel(const std::string& hw);
std::string DeviceTitle(const std::string& hw, const std::string& sw);

// The editor and variant for the versions: the card whose rule serves them.
// Versions that match no card, or a firmware whose minor number the rule
// needs but cannot read, give None.
TEditorChoice ChooseEditor(const std::string& hw, const std::string& sw);

// "KX-41" ... "KX-82", "none".
const char* EditorName(TEditorKind kind);

// The versions of a typical device of a model named as EditorName names it
// ("KX-81"); empty versions for a name that is none of them. ChooseEditor
// gives that model back for them.
TVersions TypicalVersions(std::string_view model);

// One editor variant and versions that reach it through ChooseEditor.
struct TEditorVariant {
  TEditorChoice Choice;
  TVersions Versions;
};

// Every editor and variant ChooseEditor hands out, in kind order and then by
// variant. They are found by asking ChooseEditor about a grid of versions
// wide enough to reach each of them, so whatever walks every variant follows
// the rules without a copy of them. Each comes with the versions closest to
// the model's typical ones that reach it (the typical hardware first, then the
// typical firmware's major number), the lowest firmware among equals.
const std::vector<TEditorVariant>& EditorVariants();

// A new configuration model of that kind, not yet initialised; nullptr for
// None and for kinds that have no model yet. Call Init(variant) on it.
std::unique_ptr<IKXConfig> CreateConfigModel(TEditorKind kind);

// The model ChooseEditor gives a device of these versions, initialised with
// its variant; nullptr when there is no editor for it.
std::unique_ptr<IKXConfig> ModelForVersions(const std::string& hw, const std::string& sw);

// The length of the configuration image the editor and variant read and
// write (without the checksum byte); 0 for None and kinds without a model.
std::size_t ImageLength(const TEditorChoice& choice);
