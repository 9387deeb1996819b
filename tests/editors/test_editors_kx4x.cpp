// What the KX-41 to KX-44 keep alike: the voice channel and the GPRS block
// start the same in every model but for the servers.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "editors/editor_select.h"
#include "editors/kx_config.h"

using nlohmann::ordered_json;

// The factory file of each model: the shared settings at their defaults, and
// the servers as the model's image without servers reads them (texts on the
// KX-41, no address and the default port on the others), so that a factory
// configuration written and read back shows what it showed.
TEST(KX4x, ChannelsStartAtTheFactoryStateWithTheModelsServers) {
  const ordered_json kNoServer = "0.0.0.0:3030";
  const struct {
    TEditorKind Kind;
    ordered_json Ip;
  } cases[] = {
      {TEditorKind::KX41, {"", "", ""}},
      {TEditorKind::KX42, {kNoServer, kNoServer, kNoServer}},
      {TEditorKind::KX43, {kNoServer, kNoServer}},
      {TEditorKind::KX44, {kNoServer, kNoServer}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(EditorName(c.Kind));
    auto model = CreateConfigModel(c.Kind);
    model->Init(0);
    const ordered_json file = ordered_json::parse(model->ToJson());
    EXPECT_EQ(file["period"], 4);
    EXPECT_EQ(file["try"], 3);
    EXPECT_EQ(file["gperiod"], 2);
    EXPECT_EQ(file["gtry"], 2);
    EXPECT_EQ(file["vuser"], true);
    EXPECT_EQ(file["e000"], true);
    EXPECT_EQ(file["phone"], ordered_json({"", "", "", ""}));
    EXPECT_EQ(file["ip"], c.Ip);
  }
}
