// What every editor promises alike, over every card and every variant the
// selection rules hand out: the fixtures decode and encode byte for byte, the
// image lengths, the checksum of a device reply, refusals that change nothing,
// a stable ToJson, and that a configuration survives a trip to the device and
// back. Each model's own file keeps only what is its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "editors/captions.h"
#include "editors/config_file.h"
#include "editors/editor_select.h"
#include "editors/field_ref.h"
#include "editors/kx_config.h"
#include "editors/model_cards.h"
#include "link/codec.h"
#include "model_test_support.h"

namespace {

// Each editor's card and the variants ChooseEditor gives it (the KX-41 and
// the KX-42 also get those of hardware 9.10).
struct TEditorCase {
  TEditorKind Kind;
  const TModelCard* Card;
  std::vector<int> Variants;
};

std::vector<TEditorCase> EditorCases() {
  std::vector<TEditorCase> cases;
  for (const TCardLine& line : ModelCards()) {
    TEditorCase e{line.Kind, line.Card, {}};
    for (const TEditorVariant& v : EditorVariants())
      if (v.Choice.Kind == line.Kind) e.Variants.push_back(v.Choice.Variant);
    cases.push_back(e);
  }
  return cases;
}
const std::vector<TEditorCase> kEditors = EditorCases();

std::unique_ptr<IKXConfig> Made(TEditorKind kind, int variant) {
  std::unique_ptr<IKXConfig> model = CreateConfigModel(kind);
  model->Init(variant);
  return model;
}

std::string Label(TEditorKind kind, int variant) {
  return std::string(EditorName(kind)) + " variant " + std::to_string(variant);
}

// The fixture image cut to the variant's length: every shorter shape of a
// model is the start of its longer one.
std::string FixtureImage(const TEditorCase& e, int variant) {
  const std::size_t size = Made(e.Kind, variant)->ToDevice().size();
  const std::string image = Fixture(std::string(e.Card->Fixture) + ".bin");
  EXPECT_GE(image.size(), size) << e.Card->Fixture;
  return image.substr(0, size);
}

std::string WithCrc(const std::string& bytes) {
  return bytes + static_cast<char>(Crc8(bytes));
}
std::string WithBadCrc(const std::string& bytes) {
  return bytes + static_cast<char>(Crc8(bytes) ^ 0x01);
}

// Whatever its length past the image, a reply ends with the checksum of all
// it carries before that byte; only an image of exactly its length (a raw
// image from a file) comes without one.
TEST(Models, ReplyLongerThanTheImageEndsWithItsChecksum) {
  struct TTail {
    const char* Name;
    std::string (*Make)(const std::string& image);
    bool Taken;
  };
  const TTail tails[] = {
      {"the image alone", [](const std::string& i) { return i; }, true},
      {"image and checksum", [](const std::string& i) { return WithCrc(i); }, true},
      {"image and a wrong checksum", [](const std::string& i) { return WithBadCrc(i); }, false},
      {"a byte more and the checksum", [](const std::string& i) { return WithCrc(i + 'x'); }, true},
      {"a byte more and a wrong checksum", [](const std::string& i) { return WithBadCrc(i + 'x'); },
       false},
      {"a byte more and the image's checksum",
       [](const std::string& i) { return WithCrc(i) + 'x'; }, false},
  };
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      SCOPED_TRACE(Label(e.Kind, variant));
      const std::string image = FixtureImage(e, variant);
      const std::string expected = [&] {
        auto m = Made(e.Kind, variant);
        m->FromDevice(image);
        return m->ToJson();
      }();
      for (const TTail& t : tails) {
        SCOPED_TRACE(t.Name);
        auto m = Made(e.Kind, variant);
        const std::string before = m->ToJson();
        if (t.Taken) {
          EXPECT_NO_THROW(m->FromDevice(t.Make(image)));
          EXPECT_EQ(m->ToJson(), expected);
        } else {
          EXPECT_THROW(m->FromDevice(t.Make(image)), TImageChecksum);
          EXPECT_EQ(m->ToJson(), before) << "a refused reply changes nothing";
        }
      }
    }
  }
}

// Where a configuration starts from: the model's factory state (Init alone),
// a fixture file, or a fixture image read from the device.
struct TStart {
  const char* Name;
  void (*Load)(IKXConfig& model, const TEditorCase& e, int variant);
};
const TStart kStarts[] = {
    {"factory", [](IKXConfig&, const TEditorCase&, int) {}},
    {"fixture file",
     [](IKXConfig& m, const TEditorCase& e, int) {
       ASSERT_TRUE(m.FromJson(Fixture(std::string(e.Card->Fixture) + ".cfg"))) << m.JsonError();
     }},
    {"fixture image", [](IKXConfig& m, const TEditorCase& e,
                         int variant) { m.FromDevice(FixtureImage(e, variant)); }},
};

// The members of two configuration texts that differ, one a line, as
// "key: first -> second".
std::string MembersThatDiffer(const std::string& first, const std::string& second) {
  const auto a = nlohmann::ordered_json::parse(first);
  const auto b = nlohmann::ordered_json::parse(second);
  std::string diff;
  for (const auto& [key, value] : a.items()) {
    const auto other = b.find(key);
    const std::string then = other == b.end() ? "(none)" : other->dump();
    if (then != value.dump()) diff += key + ": " + value.dump() + " -> " + then + "\n";
  }
  for (const auto& [key, value] : b.items())
    if (!a.contains(key)) diff += key + ": (none) -> " + value.dump() + "\n";
  return diff;
}

// Members a file keeps for controls the variant hides and its image has no
// bytes for: they travel from file to file, not to the device.
struct THiddenInFile {
  TEditorKind Kind;
  int Variant;
  std::vector<std::string> Keys;
};
const THiddenInFile kHiddenInFile[] = {
    {TEditorKind::KX43, 0, {"hideout", "opendoorgroup1", "opendoorgroup2"}},
};

std::string WithoutHidden(const std::string& json, TEditorKind kind, int variant) {
  auto object = nlohmann::ordered_json::parse(json);
  for (const THiddenInFile& h : kHiddenInFile)
    if (h.Kind == kind && h.Variant == variant)
      for (const std::string& key : h.Keys) object.erase(key);
  return object.dump();
}

// What was on screen is written, and the image written reads back as exactly
// that: the next write then sends the same again.
TEST(Models, WrittenConfigurationReadsBackAsItWasShown) {
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      for (const TStart& start : kStarts) {
        SCOPED_TRACE(Label(e.Kind, variant) + ", " + start.Name);
        auto shown = Made(e.Kind, variant);
        start.Load(*shown, e, variant);
        const std::string image = shown->ToDevice();
        auto back = Made(e.Kind, variant);
        back->FromDevice(image);
        const std::string differ =
            MembersThatDiffer(WithoutHidden(shown->ToJson(), e.Kind, variant),
                              WithoutHidden(back->ToJson(), e.Kind, variant));
        EXPECT_TRUE(differ.empty()) << differ;
        EXPECT_EQ(back->ToDevice(), image);
      }
    }
  }
}

// Bytes a model writes otherwise than it read them, on purpose, in the
// editor variants named. Every other byte of the fixtures and the factory
// images comes back as it was.
struct TNormalised {
  TEditorKind Kind;
  std::uint32_t Variants;
  std::size_t Offset;
  std::size_t Length;
  const char* Why;
};
const TNormalised kNormalised[] = {
    {TEditorKind::KX42, VariantBit(0), 153, 1,
     "firmware without auto-restore leaves anything in its byte; written as 0"},
};

bool Normalised(TEditorKind kind, int variant, std::size_t offset) {
  for (const TNormalised& n : kNormalised) {
    if (n.Kind == kind && InVariant(n.Variants, variant) && offset >= n.Offset &&
        offset < n.Offset + n.Length)
      return true;
  }
  return false;
}

// The offsets, as text, where two images of one model differ beyond the
// bytes it normalises.
std::string Differences(TEditorKind kind, int variant, const std::string& read,
                        const std::string& written) {
  if (read.size() != written.size())
    return "length " + std::to_string(read.size()) + " -> " + std::to_string(written.size());
  std::string diff;
  for (std::size_t i = 0; i < read.size(); ++i) {
    if (read[i] != written[i] && !Normalised(kind, variant, i))
      diff += std::to_string(i) + ": " + std::to_string(Byte(read, i)) + " -> " +
              std::to_string(Byte(written, i)) + "\n";
  }
  return diff;
}

// An image read and written back unedited is the image that came.
TEST(Models, UneditedImageIsWrittenBackAsItCame) {
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      const std::pair<const char*, std::string> images[] = {
          {"factory", Made(e.Kind, variant)->ToDevice()},
          {"fixture", FixtureImage(e, variant)},
      };
      for (const auto& [name, image] : images) {
        SCOPED_TRACE(Label(e.Kind, variant) + ", " + name);
        auto m = Made(e.Kind, variant);
        m->FromDevice(image);
        const std::string differ = Differences(e.Kind, variant, image, m->ToDevice());
        EXPECT_TRUE(differ.empty()) << differ;
      }
    }
  }
}

// The fixture pair of each card, in the variant of its typical device: the
// image decodes to the file as the program saves it and back to the same
// bytes, and the file encodes to the image.
TEST(Cards, FixtureRoundTripsThroughImageAndFile) {
  for (const TEditorCase& e : kEditors) {
    SCOPED_TRACE(e.Card->Name);
    const TVersions typical{std::string(e.Card->TypicalHw), std::string(e.Card->TypicalSw)};
    const TEditorChoice choice = ChooseEditor(typical.Hw, typical.Sw);
    ASSERT_EQ(choice.Kind, e.Kind);
    const std::string image = Fixture(std::string(e.Card->Fixture) + ".bin");
    const std::string cfg = Fixture(std::string(e.Card->Fixture) + ".cfg");

    auto c = Made(e.Kind, choice.Variant);
    c->FromDevice(image);
    EXPECT_EQ(c->ToDevice(), image);
    EXPECT_EQ(RenderConfigFile(c->ToJson(), typical), cfg);

    auto fromFile = Made(e.Kind, choice.Variant);
    ASSERT_TRUE(fromFile->FromJson(cfg)) << fromFile->JsonError();
    EXPECT_EQ(fromFile->ToDevice(), image);
    EXPECT_EQ(fromFile->ToJson(), c->ToJson());
  }
}

// Each image length, pinned: the devices send and take exactly these, and
// ImageLength tells them without a model at hand.
TEST(Cards, ImageLengths) {
  const std::pair<TEditorChoice, std::size_t> pinned[] = {
      {{TEditorKind::KX21, 0}, 186},  {{TEditorKind::KX22, 0}, 300}, {{TEditorKind::KX22, 1}, 309},
      {{TEditorKind::KX41, 0}, 194},  {{TEditorKind::KX41, 2}, 194}, {{TEditorKind::KX41, 3}, 194},
      {{TEditorKind::KX42, 0}, 154},  {{TEditorKind::KX42, 1}, 154}, {{TEditorKind::KX42, 2}, 154},
      {{TEditorKind::KX42, 3}, 154},  {{TEditorKind::KX43, 0}, 170}, {{TEditorKind::KX43, 1}, 190},
      {{TEditorKind::KX43, 2}, 190},  {{TEditorKind::KX43, 3}, 192}, {{TEditorKind::KX43, 20}, 190},
      {{TEditorKind::KX43, 21}, 192}, {{TEditorKind::KX44, 2}, 190}, {{TEditorKind::KX44, 3}, 192},
      {{TEditorKind::KX81, 0}, 416},  {{TEditorKind::KX82, 0}, 416},
  };
  std::size_t checked = 0;
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      SCOPED_TRACE(Label(e.Kind, variant));
      const auto at = std::find_if(std::begin(pinned), std::end(pinned), [&](const auto& p) {
        return p.first == TEditorChoice{e.Kind, variant};
      });
      const std::size_t length = Made(e.Kind, variant)->ToDevice().size();
      EXPECT_EQ(ImageLength({e.Kind, variant}), length);
      if (at == std::end(pinned)) continue;  // a new model's layout pins its own length
      EXPECT_EQ(length, at->second);
      ++checked;
    }
  }
  EXPECT_EQ(checked, std::size(pinned)) << "a pinned variant no card hands out";
}

// A short image, a text that is no file or a file that is no object is
// refused, says why, and leaves the configuration as it was.
TEST(Cards, FailuresChangeNothing) {
  const char* const texts[] = {"", "{\"kods\": [1,", "[]", "null", "7", "\"text\""};
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      SCOPED_TRACE(Label(e.Kind, variant));
      const std::string image = FixtureImage(e, variant);
      auto m = Made(e.Kind, variant);
      m->FromDevice(image);
      const std::string before = m->ToJson();
      for (const std::size_t length :
           {std::size_t{0}, std::size_t{1}, image.size() / 2, image.size() - 1}) {
        EXPECT_THROW(m->FromDevice(image.substr(0, length)), TImageTooShort) << length;
        EXPECT_EQ(m->ToJson(), before) << "after a " << length << "-byte image";
      }
      for (const char* text : texts) {
        EXPECT_FALSE(m->FromJson(text)) << text;
        EXPECT_FALSE(m->JsonError().empty()) << text;
        EXPECT_EQ(m->ToJson(), before) << text;
      }
      ASSERT_TRUE(m->FromJson(before)) << m->JsonError();
      EXPECT_TRUE(m->JsonError().empty()) << "a file taken leaves no reason behind";
    }
  }
}

// ToJson says the same each time, and every text it gives is taken back.
TEST(Cards, ToJsonIsStableAndReadsBack) {
  for (const TEditorCase& e : kEditors) {
    for (const int variant : e.Variants) {
      for (const TStart& start : kStarts) {
        SCOPED_TRACE(Label(e.Kind, variant) + ", " + start.Name);
        auto m = Made(e.Kind, variant);
        start.Load(*m, e, variant);
        const std::string once = m->ToJson();
        EXPECT_EQ(m->ToJson(), once);
        // Some variants' files leave a member the device lacks as the editor
        // had it (WrittenConfigurationReadsBackAsItWasShown): what the file
        // was taken into then saves as itself.
        auto back = Made(e.Kind, variant);
        ASSERT_TRUE(back->FromJson(once)) << back->JsonError();
        const std::string saved = back->ToJson();
        ASSERT_TRUE(back->FromJson(saved)) << back->JsonError();
        EXPECT_EQ(back->ToJson(), saved);
      }
    }
  }
}

// Every field row of every card carries the words its tooltip opens with:
// a sentence of its own, not the caption again, and without the range and
// the default that the tooltip adds to it.
TEST(Cards, EveryFieldRowSaysWhatTheDeviceDoesWithIt) {
  for (const TCardLine& line : ModelCards()) {
    ASSERT_NE(line.Card->Captions, nullptr) << line.Card->Name;
    for (const TCaption& row : line.Card->Captions().Fields) {
      SCOPED_TRACE(std::string(line.Card->Name) + " " + row.Key);
      const std::string_view help = row.Help;
      ASSERT_FALSE(help.empty());
      EXPECT_TRUE(help.ends_with('.')) << help;
      for (const std::string_view caption : {row.Text, row.Column, row.Member})
        EXPECT_TRUE(caption.empty() || !help.starts_with(caption)) << help;
      for (const std::string_view added : {"Диапазон", "По умолчанию"})
        EXPECT_EQ(help.find(added), std::string_view::npos) << help;
    }
  }
}

}  // namespace
