// Demonstration mode: every model's factory-fresh simulated device opens its
// editor, reads and writes, and no other port is ever opened.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <memory>

#include "editors/editor_select.h"
#include "editors/kx_config.h"
#include "link/loopback_port.h"
#include "recording_prompts.h"
#include "register/local_register.h"
#include "sim/demo_device.h"
#include "sim/sim_device.h"
#include "window_helpers.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

TEST(WindowDemo, EveryModelOpensItsEditorAndReadsAndWrites) {
  for (const char* model :
       {"KX-21", "KX-22", "KX-41", "KX-42", "KX-43", "KX-44", "KX-81", "KX-82"}) {
    SCOPED_TRACE(model);
    TSimOptions options;
    std::string error;
    ASSERT_TRUE(DemoDeviceOptions(model, options, error)) << error;
    TSimDevice device(options);
    TRecordingPrompts prompts;
    // The system's own ports are never asked for.
    TfrmMain window(&prompts, [] {
      ADD_FAILURE() << "the real port list was read";
      return std::vector<std::string>{};
    });
    window.SetDemo(U(model), device.Path());
    EXPECT_TRUE(window.windowTitle().contains(U("ДЕМОНСТРАЦИЯ")));
    auto* banner = window.findChild<QLabel*>("lblDemo");
    ASSERT_NE(banner, nullptr);
    EXPECT_FALSE(banner->isHidden());

    window.btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return window.LinkState() == lsLoggedIn; }));
    ASSERT_NE(window.Config(), nullptr);
    EXPECT_STREQ(EditorName(ChooseEditor(window.HwVersion(), window.SwVersion()).Kind), model);

    window.btnConfigRead->click();
    ASSERT_TRUE(WaitUntil([&] { return !prompts.Texts("plain").empty(); }));
    EXPECT_EQ(prompts.Texts("plain").back(), U("Конфигурация прочитана успешно!"));
    window.btnConfigSave->click();
    ASSERT_TRUE(WaitUntil([&] { return prompts.Texts("plain").size() == 2; }));
    EXPECT_EQ(prompts.Texts("plain").back(), U("Конфигурация записана успешно!"));
    EXPECT_EQ(device.LastWrittenImage(), window.Config()->ToDevice());
    EXPECT_TRUE(prompts.Texts("error").empty());
    // The simulated device is nobody's: the register has not heard of it.
    for (const TRegisterRecord& record : TLocalRegister(DefaultRegisterPath()).List({}))
      EXPECT_NE(record.Port, device.Path());
  }
}

TEST(WindowDemo, OnlyTheSimulatedPortIsEverOpened) {
  TSimOptions options;
  std::string error;
  ASSERT_TRUE(DemoDeviceOptions("KX-81", options, error));
  TSimDevice device(options);
  TSimDevice other;  // stands for a real device on another port
  TRecordingPrompts prompts;
  TfrmMain window(&prompts, [&] { return std::vector<std::string>{other.Path()}; });
  window.SetDemo("KX-81", device.Path());
  QAction real(QString::fromStdString(other.Path()));
  window.mniSerialPortClick(&real);
  EXPECT_FALSE(window.IsSerialOpen());
  window.btnConnect->click();
  ASSERT_TRUE(WaitUntil([&] { return window.LinkState() == lsLoggedIn; }));
  EXPECT_EQ(window.PortName(), device.Path());
  EXPECT_EQ(other.RequestCount(), 0u);
  // Not even a pseudo-terminal: the demonstration's line is in-process.
  EXPECT_TRUE(IsLoopbackName(device.Path())) << device.Path();
}

TEST(WindowDemo, AnUnknownModelIsNamedWithTheChoices) {
  TSimOptions options;
  std::string error;
  EXPECT_FALSE(DemoDeviceOptions("KX-99", options, error));
  EXPECT_EQ(error,
            "Неизвестная модель «KX-99». Можно: KX-21, KX-22, KX-41, KX-42, KX-43, KX-44, "
            "KX-81, KX-82 или версии прибора и прошивки, например 9.3/5.5.");
  // Versions no editor takes are refused the same way.
  EXPECT_FALSE(DemoDeviceOptions("3.0/2.1", options, error));
  EXPECT_FALSE(DemoDeviceOptions("9.3/", options, error));
}

// Versions in place of a model: the device reports them and holds the factory
// configuration of the variant they choose.
TEST(WindowDemo, VersionsPickTheVariant) {
  TSimOptions options;
  std::string error;
  ASSERT_TRUE(DemoDeviceOptions("9.3/5.5", options, error)) << error;
  EXPECT_EQ(DemoModelName("9.3/5.5"), "KX-43");
  EXPECT_EQ(DemoModelName("KX-81"), "KX-81");
  EXPECT_EQ((std::vector<int>{options.HwMajor, options.HwMinor, options.SwMajor, options.SwMinor}),
            (std::vector<int>{9, 3, 5, 5}));
  auto model = CreateConfigModel(TEditorKind::KX43);
  model->Init(1);
  EXPECT_EQ(options.Image, model->ToDevice());

  // A model is named in any case, and shown in the usual one.
  for (const char* typed : {"kx-81", "Kx-81"}) {
    ASSERT_TRUE(DemoDeviceOptions(typed, options, error)) << typed << ": " << error;
    EXPECT_EQ(DemoModelName(typed), "KX-81");
  }
}

}  // namespace
