// The KX-43, KX-44 and KX-42 frames: what each variant shows and the rules
// of their switches.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

#include "frames/kx4x/kx42_frame.h"
#include "frames/kx4x/kx43_frame.h"
#include "registry/frame_registry.h"
#include "scripted_prompts.h"

namespace {

// Shown as the frame would show it (the frame itself need not be on screen).
bool Shown(const QWidget* w) {
  // isVisible would be false for all controls here, because the tests do not show the frames.
  // isHidden reports a child as hidden only after it was hidden explicitly.
  return !w->isHidden();
}

TEST(KX4xFrames, TheRegistryMakesEach) {
  // Declared before the owner, so the frames, deleted with their parent, go before the prompts
  // they were made with.
  TScriptedPrompts prompts;
  QWidget owner;
  auto* kx42 = CreateEditorFrame(TEditorKind::KX42, &owner, prompts);
  auto* kx43 = CreateEditorFrame(TEditorKind::KX43, &owner, prompts);
  auto* kx44 = CreateEditorFrame(TEditorKind::KX44, &owner, prompts);
  EXPECT_NE(qobject_cast<TfrmKX42*>(kx42), nullptr);
  ASSERT_NE(qobject_cast<TfrmKX43*>(kx43), nullptr);
  EXPECT_EQ(qobject_cast<TfrmKX44*>(kx43), nullptr);
  // An ASSERT and not an EXPECT, because the next line dereferences the result of the same cast.
  ASSERT_NE(qobject_cast<TfrmKX44*>(kx44), nullptr);
  EXPECT_EQ(qobject_cast<TfrmKX44*>(kx44)->Model().Flavour(), TKX43Flavour::KX44);
}

// The rows each KX-43 variant shows; hidden controls keep their values.
TEST(KX4xFrames, Kx43VariantsShowTheirRows) {
  struct {
    int Variant;
    bool Dsc, OpenDoor, HideOut, VoiceBox, Basic;
  } const cases[] = {
      {0, false, false, false, false, true},   {1, true, true, false, false, true},
      {2, true, false, true, false, true},     {3, true, false, true, true, true},
      {20, false, false, false, false, false}, {21, false, false, false, true, false},
  };
  TScriptedPrompts prompts;
  for (const auto& c : cases) {
    // A new frame for each case keeps rows hidden by one variant from affecting the next.
    TfrmKX43 f(nullptr, prompts);
    f.Init(c.Variant);
    EXPECT_EQ(Shown(f.chbDscAddress), c.Dsc) << c.Variant;
    EXPECT_EQ(Shown(f.edtOpenDoorGroup1), c.OpenDoor) << c.Variant;
    EXPECT_EQ(Shown(f.lblOpenDoorGroup2), c.OpenDoor) << c.Variant;
    EXPECT_EQ(Shown(f.chkHideOut), c.HideOut) << c.Variant;
    EXPECT_EQ(Shown(f.chbVoice), c.VoiceBox) << c.Variant;
    EXPECT_EQ(Shown(f.chbVUser), c.Basic) << c.Variant;
    EXPECT_EQ(Shown(f.chkAutoRestore), c.Basic) << c.Variant;
    EXPECT_TRUE(Shown(f.edtGprsObjectId)) << c.Variant;
    // Variants 3 and 21, the two that show the voice box, write 192 bytes. Variant 0 writes 170,
    // and 1, 2 and 20 write 190.
    EXPECT_EQ(f.ToDevice().size(), c.Variant == 0                       ? 170u
                                   : (c.Variant == 3 || c.Variant > 20) ? 192u
                                                                        : 190u)
        << c.Variant;
  }
}

TEST(KX4xFrames, Kx43Switches) {
  TScriptedPrompts prompts;
  TfrmKX43 f(nullptr, prompts);
  // Of the tested variants, 3 is the one that shows the DSC, hide-out, voice and basic rows
  // together.
  f.Init(3);
  EXPECT_FALSE(f.edtHideOut->isEnabled());
  f.edtHideOut->setValue(450);  // a value typed while closed is dropped by the switch
  f.chkHideOut->click();
  EXPECT_TRUE(f.edtHideOut->isEnabled());
  EXPECT_EQ(f.edtHideOut->value(), 300);
  f.edtHideOut->setValue(120);
  // Switching off resets the value as well: 120 goes back to 300, just as 450 did when switching
  // on.
  f.chkHideOut->click();
  EXPECT_FALSE(f.edtHideOut->isEnabled());
  EXPECT_EQ(f.edtHideOut->value(), 300);

  f.chbDscAddress->click();
  EXPECT_TRUE(f.edtDscAddress->isEnabled());
  EXPECT_EQ(f.edtDscAddress->value(), 4);

  f.chkAutoRestore->click();
  EXPECT_TRUE(f.edtAutorestore->isEnabled());
  // Read from the JSON to show that the switch reaches the model and not just the control.
  EXPECT_EQ(nlohmann::json::parse(f.ToJson())["autorestore"], 4);

  EXPECT_FALSE(f.edtGprsObjectId->isEnabled());
  f.chbGPRS->click();
  // GPRS alone opens the port and the "Интернет" box; the object number needs both ticks.
  EXPECT_TRUE(f.edtPort2->isEnabled());
  EXPECT_TRUE(f.chkGprsPublicTCP->isEnabled());
  EXPECT_FALSE(f.edtGprsObjectId->isEnabled());  // only with "Интернет" ticked too
  f.chkGprsPublicTCP->click();
  EXPECT_TRUE(f.edtGprsObjectId->isEnabled());
  f.edtGprsObjectId->clear();
  // The letter is dropped, 1 to 6 fill the edit, and 7 and 8 are refused because six digits are
  // already there.
  QTest::keyClicks(f.edtGprsObjectId, "12a345678");
  EXPECT_EQ(f.edtGprsObjectId->text(), "123456");
  // At six digits a selection is still typed over, and backspace always works.
  f.edtGprsObjectId->setSelection(4, 2);
  // The selection covers "56", so the 7 replaces two digits and five remain.
  QTest::keyClicks(f.edtGprsObjectId, "7");
  EXPECT_EQ(f.edtGprsObjectId->text(), "12347");
  QTest::keyClick(f.edtGprsObjectId, Qt::Key_Backspace);
  EXPECT_EQ(f.edtGprsObjectId->text(), "1234");
  // A longer number from a file is cut to six characters by the rule.
  nlohmann::json j = nlohmann::json::parse(f.ToJson());
  // A file bypasses the key filter, so the length limit has to hold for loaded values too.
  j["id"] = "12345678";
  ASSERT_TRUE(f.FromJson(j.dump()));
  EXPECT_EQ(f.Model().Data().GprsObjectId.size(), 6u);
}

TEST(KX4xFrames, Kx44KeepsItsVoiceGroupsClosed) {
  TScriptedPrompts prompts;
  // The same frame class serves the KX-44 through its flavour argument. Variant 3 would show the
  // object number on a KX-43, so finding it hidden here is due to the flavour.
  TfrmKX43 f(nullptr, prompts, TKX43Flavour::KX44);
  f.Init(3);
  // Disabling the group closes every control inside it, whatever their own state.
  EXPECT_FALSE(f.grpVoice->isEnabled());
  EXPECT_FALSE(Shown(f.edtGprsObjectId));
  EXPECT_FALSE(Shown(f.chkGprsPublicTCP));
}

TEST(KX4xFrames, Kx42AutoRestoreAndTheThirdServer) {
  TScriptedPrompts prompts;
  for (int variant : {0, 1}) {
    TfrmKX42 f(nullptr, prompts);
    f.Init(variant);
    // The check box depends on the variant, but its value of 10 is present in both, hidden or not.
    EXPECT_EQ(Shown(f.chkAutoRestore), variant > 0) << variant;
    EXPECT_EQ(f.edtAutorestore->value(), 10) << variant;
    EXPECT_FALSE(f.edtIP3->isEnabled()) << variant;
    EXPECT_FALSE(f.edtPort3->isEnabled()) << variant;
    // Unlike the KX-43, the image has the same size in both variants.
    EXPECT_EQ(f.ToDevice().size(), 154u) << variant;
    f.chbGPRS->click();
    EXPECT_TRUE(f.edtIP1->isEnabled()) << variant;
    // Ticking GPRS opens the first server and leaves the third closed.
    EXPECT_FALSE(f.edtIP3->isEnabled()) << variant;
  }
}

}  // namespace
