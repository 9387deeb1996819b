// Configuration files whose members hold values of the wrong type, for every
// editor and every member, or values the device could not be given as they
// stand: each is refused with a reason that names the member, never taken
// half-way, changed silently or crashed on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "editors/config_file.h"
#include "editors/editor_select.h"
#include "editors/field_helpers.h"
#include "editors/file_json.h"
#include "editors/kx_config.h"
#include "model_test_support.h"

namespace {

// Every card's fixture file.
std::vector<std::string> FixtureFiles() {
  std::vector<std::string> files;
  for (const TCardLine& line : ModelCards())
    files.push_back(std::string(line.Card->Fixture) + ".cfg");
  return files;
}
const std::vector<std::string> kFixtures = FixtureFiles();

TEST(HostileFiles, EveryMemberOfTheWrongTypeIsRefusedByName) {
  const nlohmann::ordered_json others[] = {
      7, "x", nlohmann::ordered_json::array(), nlohmann::ordered_json::object(), nullptr, true};
  for (const std::string& name : kFixtures) {
    SCOPED_TRACE(name);
    const std::string text = Fixture(name);
    const TVersions versions = ReadFileVersions(text);
    const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
    const auto original = nlohmann::ordered_json::parse(text);
    for (const auto& [key, value] : original.items()) {
      if (key == "versionhw" || key == "versionsw") continue;
      for (const nlohmann::ordered_json& other : others) {
        if (other.type() == value.type() || (other.is_number() && value.is_number())) continue;
        SCOPED_TRACE(key + " = " + other.dump());
        nlohmann::ordered_json changed = original;
        changed[key] = other;
        const auto model = CreateConfigModel(choice.Kind);
        model->Init(choice.Variant);
        EXPECT_FALSE(model->FromJson(changed.dump()));
        EXPECT_NE(model->JsonError().find("«" + key + "»"), std::string::npos)
            << model->JsonError();
      }
    }
  }
}

// A text the device's code page cannot hold would be written with "?" in its
// place, one with a NUL would end there, and a port past 16 bits would keep
// only its low ones: the file is refused instead, naming the member. What the
// code page has ("€", Cyrillic) and the ports at the ends of the range load.
TEST(HostileFiles, ValuesTheDeviceWouldNotGetAsGivenAreRefusedByName) {
  using TJson = nlohmann::ordered_json;
  const std::string nul = std::string(
      "12\0"
      "3",
      4);
  struct TCase {
    const char* Fixture;
    const char* Key;
    int Element;  // -1: the member itself
    TJson Value;
    const char* Why;  // a part of the refusal; nullptr: the file loads
  };
  const TCase cases[] = {
      // Characters Windows-1251 lacks, in every kind of text member.
      {"kx21_full.cfg", "phone", 1, "12\u4E2D34", "«\u4E2D»"},
      {"kx21_full.cfg", "apn", -1, "\"inter\U0001F600net\",\"\",\"\"", "«\U0001F600»"},
      {"kx22_full.cfg", "objectid", -1, "12\U0001F600", "«\U0001F600»"},
      {"kx41_full.cfg", "ip", 2, "\u4E2D", "«\u4E2D»"},
      {"kx43_full.cfg", "ip", 0, "10.0.0.\u4E2D:5000", "«\u4E2D»"},
      {"kx81_full.cfg", "passAdmin", 4, "1\U0001F600", "«\U0001F600»"},
      {"kx81_full.cfg", "phoneCall", 0, "\u20AC\u0401\u0451", nullptr},
      // A NUL, in a text and in the PIN a file's hexadecimal stands for.
      {"kx21_full.cfg", "phone", 0, nul, "символ в тексте: прибор оборвал"},
      {"kx43_full.cfg", "id", -1, nul, "символ в тексте: прибор оборвал"},
      {"kx41_full.cfg", "pin", -1, PinToFile(nul), "символ в тексте: прибор оборвал"},
      // Ports.
      {"kx21_full.cfg", "ip", 0, "10.0.0.1:70000", "70000"},
      {"kx22_full.cfg", "ip", 1, "10.0.0.1:65536", "65536"},
      {"kx42_full.cfg", "ip", 2, "1.2.3.4:99999999999", "99999999999"},
      {"kx43_full.cfg", "ip", 1, "1.2.3.4:-1", "-1"},
      {"kx81_full.cfg", "portServer", 1, "65536", "65536"},
      {"kx21_full.cfg", "ip", 0, "10.0.0.1:65535", nullptr},
      {"kx42_full.cfg", "ip", 0, "10.0.0.1:0", nullptr},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(std::string(c.Fixture) + " " + c.Key + "[" + std::to_string(c.Element) +
                 "] = " + c.Value.dump());
    const std::string text = Fixture(c.Fixture);
    const TVersions versions = ReadFileVersions(text);
    const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
    TJson changed = TJson::parse(text);
    TJson& member = c.Element < 0 ? changed.at(c.Key) : changed.at(c.Key).at(c.Element);
    member = c.Value;
    const auto model = CreateConfigModel(choice.Kind);
    model->Init(choice.Variant);
    const std::string before = model->ToJson();
    if (c.Why == nullptr) {
      EXPECT_TRUE(model->FromJson(changed.dump())) << model->JsonError();
      continue;
    }
    EXPECT_FALSE(model->FromJson(changed.dump()));
    const std::string why = model->JsonError();
    EXPECT_NE(why.find(std::string("(ключ «") + c.Key + "»)"), std::string::npos) << why;
    EXPECT_NE(why.find(c.Why), std::string::npos) << why;
    EXPECT_EQ(model->ToJson(), before) << "a refused file changes nothing";
  }
}

// The reason as the command line and the window show it.
TEST(HostileFiles, RefusalSaysWhichElementAndWhy) {
  const auto model = CreateConfigModel(TEditorKind::KX21);
  model->Init(0);
  auto j = nlohmann::ordered_json::parse(Fixture("kx21_full.cfg"));
  j["phone"][1] = "12\u4E2D34";
  EXPECT_FALSE(model->FromJson(j.dump()));
  EXPECT_EQ(model->JsonError(),
            "Элемент 2: символа «\u4E2D» нет в кодировке прибора Windows-1251 (ключ «phone»)");
  j = nlohmann::ordered_json::parse(Fixture("kx21_full.cfg"));
  j["ip"][0] = "10.0.0.1:70000";
  EXPECT_FALSE(model->FromJson(j.dump()));
  EXPECT_EQ(model->JsonError(), "Элемент 1: порт 70000 вне диапазона от 0 до 65535 (ключ «ip»)");
}

// A selection with nothing chosen whose byte would come back as another entry
// (a zone's line as unused, which resets its type; zone 1's arming kind; the
// KX-82 keypad as absent) is not written; the refusal names the field as the
// pages show it and its key. A file may still be opened with it, as the
// window shows such a selector empty.
TEST(HostileFiles, SelectionsThatWouldReadBackOtherwiseAreNotWritten) {
  const struct {
    const char* File;
    const char* Key;
    int Index;  // -1: the member itself
    int Value;
    const char* Caption;
    nlohmann::ordered_json Before;  // members set first, as {key: value}
  } rows[] = {
      {"kx21_full.cfg", "zoneuse", 0, -1, "Тип шлейфа 1", {{"zonetype", {0, 0, 0, 0}}}},
      {"kx21_full.cfg", "zoneuse", 3, 99, "Тип шлейфа 4", {}},
      // Arming through the communicator offers zone 1 three lines, not four.
      {"kx21_full.cfg", "zoneuse", 0, 3, "Тип шлейфа 1", {{"zonetype", {3, 0, 0, 0}}}},
      {"kx21_full.cfg", "zonetype", 0, -1, "Тип зоны 1", {}},
      {"kx22_full.cfg", "zoneuse", 2, -1, "Тип шлейфа 3", {}},
      {"kx82_full.cfg", "kbdType", -1, -1, "Клавиатура", {}},
  };
  for (const auto& row : rows) {
    const std::string key =
        row.Index < 0 ? row.Key : std::string(row.Key) + "[" + std::to_string(row.Index) + "]";
    SCOPED_TRACE(std::string(row.File) + " " + key + " = " + std::to_string(row.Value));
    auto j = nlohmann::ordered_json::parse(Fixture(row.File));
    for (const auto& [member, value] : row.Before.items()) j[member] = value;
    (row.Index < 0 ? j[row.Key] : j[row.Key][static_cast<std::size_t>(row.Index)]) = row.Value;
    const TVersions versions = ReadFileVersions(j.dump());
    const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
    const auto model = CreateConfigModel(choice.Kind);
    model->Init(choice.Variant);
    ASSERT_TRUE(model->FromJson(j.dump())) << model->JsonError();
    try {
      model->ToDevice();
      ADD_FAILURE() << "written";
    } catch (const TFieldNotChosen& e) {
      EXPECT_EQ(e.Key(), key);
      EXPECT_NE(std::string(e.what()).find("«" + std::string(row.Caption) + "» (" + key + ")"),
                std::string::npos)
          << e.what();
    }
  }
}

// The parser would let the last of two equal keys win without a word, and
// the technician would never learn which value went to the device. A key
// given twice in one object is refused naming it, wherever the object
// stands and whatever the values; the same key in different objects is no
// repeat. The editors (the window's open, the command line) refuse such a
// file, and every file the program saves reads back.
TEST(HostileFiles, AKeyGivenTwiceInOneObjectIsRefusedByName) {
  const struct {
    std::string Text;
    const char* Key;  // nullptr: the text is read
  } cases[] = {
      {R"({"pin":"1234","versionhw":"9.3","pin":"0000"})", "pin"},
      {R"({"zone":[{"typ":1},{"typ":2,"typ":2}]})", "typ"},
      {R"({"a":{"b":{"c":1,"c":[]}}})", "c"},
      {R"({"":1,"":2})", ""},
      {"{\"a\\u001b\":1,\"a\\u001b\":2}", "a\\x1B"},
      {R"({"a":1,"b":{"a":1},"c":[{"a":1},{"a":1}],"d":{"d":{"d":1}}})", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Text);
    TFileJson value;
    std::string problem;
    EXPECT_EQ(ParseFileJson(c.Text, value, &problem), c.Key == nullptr);
    const std::string expected =
        c.Key == nullptr ? "" : std::string("Ключ «") + c.Key + "» повторяется в файле";
    EXPECT_EQ(problem, expected);
    problem.clear();
    EXPECT_EQ(ReadFileVersions(c.Text, &problem).Hw, "");
    EXPECT_EQ(problem, expected);
  }
  for (const std::string& name : kFixtures) {
    SCOPED_TRACE(name);
    const std::string text = Fixture(name);
    const TVersions versions = ReadFileVersions(text);
    const TEditorChoice choice = ChooseEditor(versions.Hw, versions.Sw);
    const auto model = CreateConfigModel(choice.Kind);
    model->Init(choice.Variant);
    ASSERT_TRUE(model->FromJson(text)) << model->JsonError();
    TFileJson saved;
    std::string problem;
    EXPECT_TRUE(ParseFileJson(RenderConfigFile(model->ToJson(), versions), saved, &problem))
        << problem;
    // The file's first key once more, in front of the rest.
    const std::string first = TFileJson::parse(text).begin().key();
    const std::string twice = "{\"" + first + "\": 0," + text.substr(text.find('{') + 1);
    EXPECT_FALSE(model->FromJson(twice));
    EXPECT_NE(model->JsonError().find("«" + first + "» повторяется"), std::string::npos)
        << model->JsonError();
  }
}

// No device reports a version with a NUL, a line break or an escape in it;
// shown, it would cut or garble a line, and compared, "9.10\0" is no "9.10".
// Such a version makes the file no configuration file, with the reason.
TEST(HostileFiles, VersionsWithControlCharactersAreRefused) {
  const struct {
    const char* Key;
    std::string Version;
    const char* Shown;  // nullptr: the version is taken
  } cases[] = {
      {"versionhw", std::string("9.10\0", 5), "9.10\\x00"},
      {"versionhw", "9.\n10", "9.\\x0A10"},
      {"versionsw", "2.5\x1B[2J", "2.5\\x1B[2J"},
      {"versionsw", "2.5\x7F", "2.5\\x7F"},
      {"versionhw", "9.3\u0085", "9.3\\x85"},
      {"versionhw", "9.10", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Version);
    TFileJson file = {{"versionsw", "2.5"}, {"versionhw", "9.10"}};
    file[c.Key] = c.Version;
    std::string problem;
    const TVersions versions = ReadFileVersions(file.dump(), &problem);
    if (c.Shown == nullptr) {
      EXPECT_EQ(versions.Hw, c.Version);
      EXPECT_EQ(problem, "");
      continue;
    }
    EXPECT_EQ(versions.Hw, "");
    EXPECT_EQ(versions.Sw, "");
    EXPECT_EQ(problem,
              std::string("Ключ «") + c.Key + "»: в версии «" + c.Shown + "» управляющий символ");
  }
}

}  // namespace
