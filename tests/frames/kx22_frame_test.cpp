// The KX-22 frame: its variant extras, its zones, the keys page with the key
// notifications answered through the prompts, and the pending code edit.
#include "frames/kx2x/kx22_frame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/event_code_list.h"
#include "ui/select_dialog.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

// A key notification for the six bytes 01 02 03 04 05 `last`.
std::string KeyText(char last) {
  const char* digits = "0123456789ABCDEF";
  // The cast to unsigned keeps the shift and the index non-negative for bytes of 0x80 and above.
  // For 0x2B the halves are 2 and 11, which pick '2' and 'B', so the key is "01020304052B".
  const auto b = static_cast<unsigned char>(last);
  return std::string("0102030405") + digits[b >> 4] + digits[b & 0xF];
}

// Records the boxes a frame shows and answers its selection dialog.
class TKeyPrompts : public TScriptedPrompts {
 public:
  std::vector<std::pair<QString, QString>> Infos;
  // Keeps the message instead of opening a box, so a test can check caption and text afterwards.
  // Selection dialogs still go through the base class, where OnExec answers them and ExecCount
  // counts them.
  void Information(const QString& caption, const QString& text) override {
    Infos.emplace_back(caption, text);
  }
};

class KX22Frame : public ::testing::Test {
 protected:
  // Replaces the current frame. The old one is destroyed here, so references taken from it before
  // the call dangle.
  void Make(int variant) {
    frame = std::make_unique<TfrmKX22>(nullptr, prompts);
    frame->Init(variant);
  }
  void SetUp() override { Make(0); }
  // Each call exports and parses anew, so a stored result is a snapshot that later edits do not
  // touch.
  nlohmann::json Json() { return nlohmann::json::parse(frame->ToJson()); }
  QString Line(int row) const { return frame->lstKeys->item(row, 0)->text(); }
  // Every slot filled with a distinct key (last byte 0x10 + slot).
  void FillAll() {
    // Slots 0 to 13 get last bytes 0x10 to 0x1D. The tests that need an unknown key pick last
    // bytes outside that range, such as 0x2B or 0x3F.
    for (int slot = 0; slot < 14; ++slot) FillSlot(slot, KeyText(static_cast<char>(0x10 + slot)));
  }
  void FillSlot(int slot, const std::string& key) {
    TKX22Config m;
    m.Init(0);
    // The key travels through a separate model: export the frame, put the key in one slot, load
    // the result back. The other slots and settings survive because the whole configuration makes
    // the trip. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_TRUE(m.FromJson(frame->ToJson()));
    m.TakeKey(slot, key);
    ASSERT_TRUE(frame->FromJson(m.ToJson()));
  }

  // Declared before the frame so that it is destroyed after it: the frame is constructed with
  // these prompts.
  TKeyPrompts prompts;
  std::unique_ptr<TfrmKX22> frame;
};

TEST_F(KX22Frame, TheRegistryMakesIt) {
  QWidget owner;
  EXPECT_NE(qobject_cast<TfrmKX22*>(CreateEditorFrame(TEditorKind::KX22, &owner, prompts)),
            nullptr);
}

TEST_F(KX22Frame, PagesZonesAndVariantExtras) {
  TfrmKX22& f = *frame;
  ASSERT_EQ(f.pgcMain->count(), 3);
  EXPECT_EQ(f.pgcMain->tabText(0), U("Параметры"));
  EXPECT_EQ(f.pgcMain->tabText(1), U("Ключи"));
  EXPECT_EQ(f.pgcMain->tabText(2), U("Коды"));
  // The fourth zone has no type box at all, so code that walks the zones has to expect a null
  // pointer here.
  EXPECT_EQ(f.cbxZoneType4, nullptr);
  EXPECT_EQ(f.lstKeys->rowCount(), 14);
  EXPECT_EQ(f.spnDelayIn->maximum(), 45);
  EXPECT_EQ(f.vtr1->Codes()->rowCount(), 46);
  for (QWidget* w : std::initializer_list<QWidget*>{f.spnDelayIn, f.spnDelayOut, f.spnMemory,
                                                    f.cbxZoneType1, f.cbxZoneType2, f.cbxZoneType3})
    EXPECT_TRUE(w->isEnabled()) << w->objectName().toStdString();
  EXPECT_EQ(f.cbxZoneUse1->currentIndex(), 1);  // "Нормально замкнут", as the image can hold
  EXPECT_EQ(f.cbxZoneType2->count(), 4);

  // No line closes or resets a zone type.
  f.cbxZoneType2->setCurrentIndex(2);
  // The type is moved to entry 2 first, so that a reset caused by the new use value would show up
  // as a changed index.
  f.cbxZoneUse2->setCurrentIndex(0);
  EXPECT_TRUE(f.cbxZoneType2->isEnabled());
  EXPECT_EQ(f.cbxZoneType2->currentIndex(), 2);

  // isVisible is true only when the ancestors are shown too. Without this call the checks below
  // would pass even for controls that the variant does not hide.
  f.show();
  for (QWidget* w : std::initializer_list<QWidget*>{f.chkPublicTCP, f.lblObjectId, f.edtObjectId})
    EXPECT_FALSE(w->isVisible()) << w->objectName().toStdString();
  // From here on the test goes through `frame`, because `f` refers to the frame that this call
  // destroys.
  Make(1);
  frame->show();
  EXPECT_EQ(frame->edtObjectId->text(), "123456");
  for (QWidget* w : std::initializer_list<QWidget*>{frame->chkPublicTCP, frame->lblObjectId,
                                                    frame->edtObjectId}) {
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
  }
  // Variant 1 shows the extras but keeps them closed until GPRS is ticked.
  frame->chbGPRS->click();
  EXPECT_TRUE(frame->edtObjectId->isEnabled());
  EXPECT_TRUE(frame->chkPublicTCP->isEnabled());
}

TEST_F(KX22Frame, TheShortProtocolBoxChangesOnlyItself) {
  const nlohmann::json before = Json();
  frame->chkTones->click();
  nlohmann::json after = Json();
  EXPECT_EQ(after["tones"], true);
  // Putting the one expected change back makes the two documents comparable as a whole, so a
  // change in any other member fails the test.
  after["tones"] = false;
  EXPECT_EQ(after, before);
  EXPECT_FALSE(frame->edtIP1->isEnabled());
}

TEST_F(KX22Frame, AKnownKeySelectsItsLine) {
  // Slots and table rows share one zero-based index, so the key in slot 4 has to select row 4,
  // without a dialog.
  FillSlot(4, KeyText(0x0A));
  frame->KeyEvent(KeyText(0x0A));
  EXPECT_EQ(prompts.ExecCount, 0);
  ASSERT_EQ(frame->lstKeys->selectedItems().size(), 1);
  EXPECT_EQ(frame->lstKeys->selectedItems().front()->row(), 4);
}

TEST_F(KX22Frame, ANewKeyIsOfferedTheEmptyLines) {
  FillAll();
  // Slot 1 holds "010203040511" at this point. It is kept to show that the text found there later
  // really is a new key.
  const std::string line2 = Json()["keys"][1];
  TKX22Config m;
  m.Init(0);
  ASSERT_TRUE(m.FromJson(frame->ToJson()));
  // Indexes 1 and 6 are emptied; the dialog counts lines from one and therefore offers "2" and
  // "7".
  m.DeleteKey(1);
  m.DeleteKey(6);
  ASSERT_TRUE(frame->FromJson(m.ToJson()));

  QStringList offered;
  QString label;
  // The handler runs inside KeyEvent, while the captured locals are alive. The cast to a reference
  // throws if some other dialog is executed, which fails the test.
  prompts.OnExec = [&](QDialog& dialog) {
    auto& select = dynamic_cast<TfrmSelect&>(dialog);
    for (int i = 0; i < select.cbxSelect->count(); ++i) offered << select.cbxSelect->itemText(i);
    label = select.lblSelect->text();
    EXPECT_EQ(select.cbxSelect->currentText(), "2");
    select.btnOk->click();
  };
  frame->KeyEvent(KeyText(0x2B));
  EXPECT_EQ(offered, (QStringList{"2", "7"}));
  EXPECT_EQ(label, U("Сохранить ключ 01020304052B ?"));
  // The dialog preselects the first empty line, so a plain OK stores the key in row 1 and leaves
  // row 6 empty.
  EXPECT_EQ(Line(1), "01020304052B");
  EXPECT_EQ(Line(6), "");
  EXPECT_NE(line2, "01020304052B");

  // "Отмена" stores nothing.
  prompts.OnExec = [](QDialog& dialog) { dynamic_cast<TfrmSelect&>(dialog).btnCancel->click(); };
  // Row 6 is the one line still free, so a key stored in spite of the cancel would land there.
  frame->KeyEvent(KeyText(0x2C));
  EXPECT_EQ(Line(6), "");
}

TEST_F(KX22Frame, AFullListSaysSoAndDeletingKeepsTheOtherSlots) {
  FillAll();
  const nlohmann::json full = Json()["keys"];
  // The key is unknown and no line is empty, so there is nothing to choose from: a message
  // replaces the dialog.
  frame->KeyEvent(KeyText(0x3F));
  EXPECT_EQ(prompts.ExecCount, 0);
  ASSERT_EQ(prompts.Infos.size(), 1u);
  EXPECT_EQ(prompts.Infos[0].first, U("Новый ключ"));
  EXPECT_EQ(prompts.Infos[0].second, U("Память ключей заполнена!"));
  EXPECT_EQ(Json()["keys"], full);

  // Calling the handler directly tests its behaviour without a selection, whatever state the
  // button is in.
  frame->btnKeyDeleteClick();  // nothing selected: nothing happens
  EXPECT_EQ(Json()["keys"], full);
  frame->lstKeys->selectRow(2);
  QTest::keyClick(frame->lstKeys, Qt::Key_Delete);
  EXPECT_EQ(Line(2), "");
  // Deleting blanks the slot and does not move the later keys up, so the expected list differs
  // from the full one in element 2 alone.
  nlohmann::json expected = full;
  expected[2] = "";
  EXPECT_EQ(Json()["keys"], expected);

  QStringList offered;
  // This handler just collects the offered lines and presses neither button, since the offer is
  // all that is checked.
  prompts.OnExec = [&](QDialog& dialog) {
    auto& select = dynamic_cast<TfrmSelect&>(dialog);
    for (int i = 0; i < select.cbxSelect->count(); ++i) offered << select.cbxSelect->itemText(i);
  };
  frame->KeyEvent(KeyText(0x3F));
  EXPECT_EQ(offered, QStringList{"3"});
}

// Unlike the KX-21, the code shown in an open list counts for writing.
TEST_F(KX22Frame, AnOpenCodeListCountsForWriting) {
  frame->show();
  frame->pgcMain->setCurrentWidget(frame->tabCodes);
  const int row = 2;  // "Постановка в охрану ключом №1", "21", byte 89
  // Makes sure the row starts with another code, so that finding 2A later proves a change.
  ASSERT_EQ(frame->vtr1->Codes()->index(row, 1).data().toString(), "21");
  frame->vtr1->EditCode(row);
  QComboBox* combo = frame->vtr1->Editor()->Combo();
  ASSERT_NE(combo, nullptr);
  // Choosing an entry leaves the editor open. The code still has to appear in image byte 89 and,
  // under the row's index, in the JSON list, while IsEditing stays true.
  combo->setCurrentIndex(combo->findText("2A"));
  EXPECT_EQ(static_cast<unsigned char>(frame->ToDevice()[89]), 0x2A);
  EXPECT_TRUE(frame->vtr1->IsEditing());
  EXPECT_EQ(Json()["kods"][row], 0x2A);
}

}  // namespace
