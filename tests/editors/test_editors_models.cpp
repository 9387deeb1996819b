// What every editor promises alike, over every model and every variant the
// selection rules hand out: the checksum of a device reply, and that a
// configuration survives a trip to the device and back.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "editors/kx_config.h"
#include "link/codec.h"
#include "model_test_support.h"

namespace {

// Each editor with a model, the variants ChooseEditor gives it (the KX-41 and
// the KX-42 also get those of hardware 9.10), and its fixture pair.
struct TEditorCase {
  TEditorKind Kind;
  std::vector<int> Variants;
  const char* Fixture;  // "<name>.bin" and "<name>.cfg"
};
const TEditorCase kEditors[] = {
    {TEditorKind::KX21, {0}, "kx21_full"},
    {TEditorKind::KX22, {0, 1}, "kx22_full"},
    {TEditorKind::KX41, {0, 2, 3}, "kx41_full"},
    {TEditorKind::KX42, {0, 1, 2, 3}, "kx42_full"},
    {TEditorKind::KX43, {0, 1, 2, 3, 20, 21}, "kx43_full"},
    {TEditorKind::KX44, {2, 3}, "kx44_full"},
    {TEditorKind::KX81, {0}, "kx81_full"},
    {TEditorKind::KX82, {0}, "kx82_full"},
};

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
  const std::string image = Fixture(std::string(e.Fixture) + ".bin");
  EXPECT_GE(image.size(), size) << e.Fixture;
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

}  // namespace
