// Configuration files whose members hold values of the wrong type, for every
// editor and every member: each is refused with a reason that names the
// member, never taken half-way or crashed on.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "editors/config_file.h"
#include "editors/editor_select.h"
#include "editors/kx_config.h"
#include "model_test_support.h"

namespace {

const char* const kFixtures[] = {"kx21_full.cfg", "kx22_full.cfg", "kx41_full.cfg",
                                 "kx42_full.cfg", "kx43_full.cfg", "kx44_full.cfg",
                                 "kx81_full.cfg", "kx82_full.cfg"};

TEST(HostileFiles, EveryMemberOfTheWrongTypeIsRefusedByName) {
  const nlohmann::ordered_json others[] = {
      7, "x", nlohmann::ordered_json::array(), nlohmann::ordered_json::object(), nullptr, true};
  for (const char* name : kFixtures) {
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

}  // namespace
