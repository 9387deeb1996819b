// The KX-81 and KX-82 frames: one frame, two flavours. Binding tables, the
// keypad, GPRS and protocol rules, colouring and typing limits, the pending
// code edit, and an image through the frame.
#include "frames/kx8x/kx81_frame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <iterator>
#include <memory>
#include <nlohmann/json.hpp>
#include <ostream>

#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/event_code_list.h"

// A flavour is named by its model in test lists.
void PrintTo(TKX81Flavour flavour, std::ostream* out) {
  *out << (flavour == TKX81Flavour::KX82 ? "KX-82" : "KX-81");
}

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

// Reads the Active colour group explicitly, so the answer does not depend on whether the window
// has focus.
QColor TextColour(const QLineEdit* e) {
  return e->palette().color(QPalette::Active, QPalette::Text);
}

const QColor kRed(255, 0, 0);
const QColor kBlack(0, 0, 0);

// Binary mode keeps bytes such as 0D 0A as they are on every platform. A file that cannot be
// opened gives an empty string and no error, so a caller has to check the size.
std::string Fixture(const char* name) {
  std::ifstream in(std::string(TW_FIXTURES_DIR) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The page may be the tab itself or sit deeper inside it. isAncestorOf is false for a widget and
// itself, hence the second comparison. A page found under no tab counts as hidden.
bool TabShown(const TfrmKX81& f, const QWidget* page) {
  for (int i = 0; i < f.pgctrlMain->count(); ++i)
    if (f.pgctrlMain->widget(i)->isAncestorOf(page) || f.pgctrlMain->widget(i) == page)
      return f.pgctrlMain->isTabVisible(i);
  return false;
}

class KX81Frame : public ::testing::TestWithParam<TKX81Flavour> {
 protected:
  void SetUp() override {
    frame = std::make_unique<TfrmKX81>(nullptr, prompts, GetParam());
    frame->Init(0);
  }
  bool Kx82() const { return GetParam() == TKX81Flavour::KX82; }
  nlohmann::json Json() { return nlohmann::json::parse(frame->ToJson()); }

  // Declared before the frame, so it is destroyed after it: the frame is constructed with a
  // reference to these prompts.
  TScriptedPrompts prompts;
  std::unique_ptr<TfrmKX81> frame;
};

INSTANTIATE_TEST_SUITE_P(Flavours, KX81Frame,
                         ::testing::Values(TKX81Flavour::KX81, TKX81Flavour::KX82),
                         [](const auto& info) {
                           // GoogleTest allows no dash in a parameter name, so these differ from
                           // what PrintTo writes.
                           return info.param == TKX81Flavour::KX82 ? "KX82" : "KX81";
                         });

TEST_P(KX81Frame, AfterInit) {
  TfrmKX81& f = *frame;
  // isVisible is true only once the window itself is shown; without this the check on chbQuawk
  // would fail for the KX-82.
  f.show();
  EXPECT_EQ(f.pgctrlMain->count(), 5);
  EXPECT_EQ(f.cbxProtocol->currentText(), U("ЗЕНОР 4"));
  EXPECT_EQ(f.cbxKeyType->currentText(), Kx82() ? U("Отсутствует") : U("SATEL CA4"));
  EXPECT_EQ(f.cbxKeyType->count(), Kx82() ? 3 : 2);
  EXPECT_EQ(f.chbQuawk->isVisible(), Kx82());
  EXPECT_TRUE(f.chbQuawk->isChecked());
  // The label is red while the keypad combo stands at "Отсутствует", which is where the KX-82
  // starts; the KX-81 starts with a real keypad and a black label.
  EXPECT_EQ(f.lblKeyType->palette().color(QPalette::WindowText), Kx82() ? kRed : kBlack);
  EXPECT_TRUE(f.edtID->text().isEmpty());
  EXPECT_FALSE(f.edtID->isEnabled());
  EXPECT_FALSE(f.cbxProtocolGPRS->isEnabled());
  EXPECT_EQ(f.cbxProtocolGPRS->currentText(), U("ЗЕНОР UDP"));
  EXPECT_TRUE(TabShown(f, f.tabCodes));
  EXPECT_FALSE(TabShown(f, f.tabGPRS));
  // Indexes 0 to 3 are zones one to four, open from the start. Indexes 4 and 5 stay closed under
  // both starting keypads, "Отсутствует" and CA4.
  for (std::size_t z = 0; z < 6; ++z) {
    const bool early = z < 4;
    EXPECT_EQ(f.cbxZoneType[z]->isEnabled(), early) << z;
    EXPECT_EQ(f.cbxZoneMem[z]->isEnabled(), early) << z;
    EXPECT_EQ(f.cbxZoneSilent[z]->isEnabled(), early) << z;
    EXPECT_EQ(f.cbxZoneConn[z]->isEnabled(), early) << z;
    EXPECT_EQ(f.cbxZoneType[z]->currentIndex(), 0) << z;
  }
  EXPECT_EQ(f.spnShleifMemory->maximum(), 3600);
  EXPECT_EQ(f.spnPortServer[0]->value(), 3030);
  EXPECT_EQ(f.vtr1->Codes()->rowCount(), 71);
  int shown = 0;
  // The empty braces are the invalid root index, meaning a top-level row. Of the 71 rows 9 are
  // hidden and still exist in the model, so a row number is not a position on the screen.
  for (int r = 0; r < 71; ++r) shown += f.vtr1->isRowHidden(r, {}) ? 0 : 1;
  EXPECT_EQ(shown, 62);
  EXPECT_EQ(f.vtr1->columnWidth(0), 350);
}

// Whatever the event protocol, the ID and the GPRS protocol stay closed and
// the codes page shown.
TEST_P(KX81Frame, ProtocolChangeKeepsIdClosed) {
  TfrmKX81& f = *frame;
  // A combo sends no change signal when set to the item it already shows. Counting down makes the
  // visit to item 0 a real change from item 1.
  for (int item = f.cbxProtocol->count() - 1; item >= 0; --item) {
    f.cbxProtocol->setCurrentIndex(item);
    EXPECT_FALSE(f.edtID->isEnabled()) << item;
    EXPECT_FALSE(f.cbxProtocolGPRS->isEnabled()) << item;
    EXPECT_EQ(f.cbxProtocolGPRS->currentText(), U("ЗЕНОР UDP")) << item;
    EXPECT_TRUE(TabShown(f, f.tabCodes)) << item;
  }
}

TEST_P(KX81Frame, TheKeypadDecidesZonesFiveAndSix) {
  TfrmKX81& f = *frame;
  // Looked up by text because the KX-82 list has one more entry than the KX-81 list, so fixed
  // indexes need not suit both flavours.
  const int ca4 = f.cbxKeyType->findText("SATEL CA4");
  const int ca6 = f.cbxKeyType->findText("SATEL CA6");
  f.cbxKeyType->setCurrentIndex(ca6);
  for (std::size_t z : {4u, 5u}) {
    EXPECT_TRUE(f.cbxZoneType[z]->isEnabled()) << z;
    EXPECT_TRUE(f.cbxZoneSilent[z]->isEnabled()) << z;
    // CA6 opens the type and silent boxes of zones five and six, but their connection box stays
    // closed.
    EXPECT_FALSE(f.cbxZoneConn[z]->isEnabled()) << z;
  }
  EXPECT_EQ(f.lblKeyType->palette().color(QPalette::WindowText), kBlack);
  // Values other than the defaults, so that the switch to CA4 below shows which of them are reset
  // and which are kept.
  f.cbxZoneType[4]->setCurrentIndex(2);
  f.cbxZoneMem[4]->setCurrentIndex(1);
  f.cbxZoneSilent[5]->setCurrentIndex(1);

  f.cbxKeyType->setCurrentIndex(ca4);
  for (std::size_t z : {4u, 5u}) {
    EXPECT_FALSE(f.cbxZoneType[z]->isEnabled()) << z;
    EXPECT_FALSE(f.cbxZoneMem[z]->isEnabled()) << z;
    EXPECT_EQ(f.cbxZoneType[z]->currentText(), U("Не используется")) << z;
  }
  // Only the type falls back to "Не используется"; the memory and silent choices survive behind
  // their closed boxes.
  EXPECT_EQ(f.cbxZoneMem[4]->currentIndex(), 1);
  EXPECT_EQ(f.cbxZoneSilent[5]->currentIndex(), 1);
  EXPECT_EQ(f.lblKeyType->palette().color(QPalette::WindowText), kBlack);
}

TEST_P(KX81Frame, GprsPageFollowsTheBoxAndItsValuesStay) {
  TfrmKX81& f = *frame;
  f.chbGprsUse->click();
  EXPECT_TRUE(TabShown(f, f.tabGPRS));
  f.edtIP[0]->setText("10.0.0.1");
  f.spnPortServer[0]->setValue(5000);
  // The second click hides the page again. The values typed meanwhile must still reach both the
  // image and the JSON, so hiding is not clearing.
  f.chbGprsUse->click();
  EXPECT_FALSE(TabShown(f, f.tabGPRS));
  const std::string image = f.ToDevice();
  // Eight characters and the closing NUL make nine bytes, 0x058 to 0x060. The explicit length is
  // needed because a string built from the bare literal would stop at the NUL.
  EXPECT_EQ(image.substr(0x058, 9), std::string("10.0.0.1\0", 9));
  EXPECT_NE(f.ToJson().find("10.0.0.1"), std::string::npos);
}

TEST_P(KX81Frame, ColouringAndTypingLimits) {
  TfrmKX81& f = *frame;
  // Several rows reuse one edit on purpose: edtPhone[0] goes from red to black on the empty text,
  // and edtAdminLock from five characters to four, so the colour is seen to recover as well as to
  // appear. Among the phones, ten digits pass without a plus and eleven do not.
  struct {
    QLineEdit* Edit;
    const char* Text;
    QColor Colour;
  } const cases[] = {
      {f.edtPhone[0], "+375291234567", kBlack},
      {f.edtPhone[0], "4951234567", kBlack},
      {f.edtPhone[0], "+12345", kRed},
      {f.edtPhone[0], "49512345678", kRed},
      {f.edtPhone[0], "", kBlack},
      {f.edtAdminPhone[1], "+12345", kRed},
      {f.edtAdminLock, "12345", kRed},
      {f.edtAdminLock, "1234", kBlack},
      {f.edtIP[1], "192.168.0.1", kBlack},
      {f.edtIP[1], "192.168.0.256", kRed},
      {f.edtIP[1], "1.2.3", kRed},
  };
  for (const auto& c : cases) {
    // setText sends no key events, so texts that the key limits would stop can still be set and
    // coloured.
    c.Edit->setText(c.Text);
    EXPECT_EQ(TextColour(c.Edit), c.Colour) << c.Edit->objectName().toStdString() << " " << c.Text;
  }

  f.edtAdminGuard->clear();
  QTest::keyClicks(f.edtAdminGuard, "12a34567");
  EXPECT_EQ(f.edtAdminGuard->text(), "123456");  // digits only, six at most
  f.edtPhone[2]->clear();
  // The plus is refused because it is not at the start. Of the sixteen digits the first thirteen
  // go in and the last three, 456, are dropped.
  QTest::keyClicks(f.edtPhone[2], "12+34567890123456");
  EXPECT_EQ(f.edtPhone[2]->text(), "1234567890123");
  // With the caret at the start, position is no longer a reason to refuse the plus, which leaves
  // the length.
  f.edtPhone[2]->setCursorPosition(0);
  QTest::keyClick(f.edtPhone[2], '+');  // the text is full
  EXPECT_EQ(f.edtPhone[2]->text(), "1234567890123");

  // The limits are for typing: a longer text from a file stays whole.
  nlohmann::json j = Json();
  // Fifteen digits, two more than typing allows.
  j["phoneCall"][3] = "123456789012345";
  ASSERT_TRUE(f.FromJson(j.dump()));
  EXPECT_EQ(f.edtPhone[3]->text(), "123456789012345");
}

TEST_P(KX81Frame, AnOpenCodeListCountsForWriting) {
  frame->show();
  frame->pgctrlMain->setCurrentWidget(frame->tabCodes);
  frame->vtr1->EditCode(3);  // "Тревога с клавиатуры", 1B, byte 0x15B
  QComboBox* combo = frame->vtr1->Editor()->Combo();
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->currentText(), "1B");
  // The choice changes but the editor is not closed, so the new code is still pending when
  // ToDevice runs below. The byte must nevertheless be 3E and not the old 1B.
  combo->setCurrentIndex(combo->findText("3E"));
  EXPECT_EQ(static_cast<unsigned char>(frame->ToDevice()[0x15B]), 0x3E);
  // Building the image takes the pending code without ending the user's edit.
  EXPECT_TRUE(frame->vtr1->IsEditing());
}

TEST_P(KX81Frame, AnImageComesBackUnchanged) {
  const std::string image = Fixture(Kx82() ? "kx82_full.bin" : "kx81_full.bin");
  // Also stops the test when the fixture file is missing, since Fixture then returns an empty
  // string.
  ASSERT_EQ(image.size(), 416u);
  frame->FromDevice(image);
  EXPECT_EQ(frame->ToDevice(), image);
  // The combo index is the stored key type number itself, in both flavours, so reordering the list
  // entries would change what is written to the device.
  EXPECT_EQ(frame->cbxKeyType->currentIndex(), frame->Model().Data().KeyType);
  const std::string before = frame->ToJson();
  // An image 16 bytes short is refused as a whole: the JSON taken before and after the throw must
  // be equal, so no field may be changed before the size is checked or the change must be undone.
  EXPECT_ANY_THROW(frame->FromDevice(image.substr(0, 400)));
  EXPECT_EQ(frame->ToJson(), before);
}

TEST(KX81Registry, MakesEachFlavour) {
  TScriptedPrompts prompts;
  QWidget owner;
  TEditorFrame* kx81 = CreateEditorFrame(TEditorKind::KX81, &owner, prompts);
  TEditorFrame* kx82 = CreateEditorFrame(TEditorKind::KX82, &owner, prompts);
  ASSERT_NE(qobject_cast<TfrmKX81*>(kx81), nullptr);
  // The relation goes one way. A KX-82 frame also casts to TfrmKX81, as the last check relies on,
  // but a KX-81 frame is no TfrmKX82. The parameterised tests above construct TfrmKX81 directly
  // for both flavours, so only this test sees the class the registry picks.
  EXPECT_EQ(qobject_cast<TfrmKX82*>(kx81), nullptr);
  ASSERT_NE(qobject_cast<TfrmKX82*>(kx82), nullptr);
  EXPECT_EQ(qobject_cast<TfrmKX81*>(kx82)->Model().Flavour(), TKX81Flavour::KX82);
}

}  // namespace

namespace {

// A typed text the device cannot take as it stands (a character outside its
// code page, a NUL) is neither stored as "?" nor cut: the edit keeps it, red,
// with the reason at the field, the model keeps its last good text, and the
// write is refused naming the field until the text is mended.
TEST(TypedText, ATextTheDeviceCannotTakeIsRefusedNamingTheField) {
  TScriptedPrompts prompts;
  TfrmKX81 frame(nullptr, prompts, TKX81Flavour::KX81);
  frame.Init(0);
  const std::string before = frame.ToJson();
  // The second text is joined from pieces because a literal would end at the NUL. It is four
  // characters long: a, b, NUL, c.
  for (const QString& typed : {QString::fromUtf8("Блок中"), QString("ab") + QChar(0) + "c"}) {
    SCOPED_TRACE(typed.toStdString());
    frame.edtAdminLock->setText(typed);
    EXPECT_EQ(frame.edtAdminLock->text(), typed);
    EXPECT_EQ(TextColour(frame.edtAdminLock), kRed);
    EXPECT_NE(frame.edtAdminLock->toolTip(), TBinder::HelpOf(frame.edtAdminLock));
    EXPECT_FALSE(frame.edtAdminLock->toolTip().isEmpty());
    // Holds in the second round too, because the first bad text never got into the model.
    EXPECT_EQ(frame.ToJson(), before);
    try {
      // Caught by hand because the message has to be examined. Reaching the next line means that
      // nothing was thrown.
      frame.ToDevice();
      ADD_FAILURE() << "written";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find("«Блокирование»"), std::string::npos) << e.what();
    }
  }
  // Mended, the field's own help is back in its place.
  frame.edtAdminLock->setText(U("Блок"));
  // Checked first, so that the comparison below cannot pass on two empty strings.
  EXPECT_FALSE(TBinder::HelpOf(frame.edtAdminLock).isEmpty());
  EXPECT_EQ(frame.edtAdminLock->toolTip(), TBinder::HelpOf(frame.edtAdminLock));
  EXPECT_NO_THROW(frame.ToDevice());
  EXPECT_NE(frame.ToJson(), before);
}

}  // namespace
