// The KX-21 frame: its controls and defaults, its binding table, the zone,
// line and GPRS rules as the technician meets them, colouring and filters.
#include "frames/kx2x/kx21_frame.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>
#include <memory>
#include <nlohmann/json.hpp>

#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/event_code_list.h"

namespace {

QString U(const char* text) {
  return QString::fromUtf8(text);
}

QStringList Items(const QComboBox* box) {
  QStringList items;
  for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
  return items;
}

QColor TextColour(const QLineEdit* e) {
  return e->palette().color(QPalette::Active, QPalette::Text);
}

class KX21Frame : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = std::make_unique<TfrmKX21>(nullptr, prompts);
    frame->Init(0);
  }
  nlohmann::json Json() { return nlohmann::json::parse(frame->ToJson()); }

  TScriptedPrompts prompts;
  std::unique_ptr<TfrmKX21> frame;
};

TEST_F(KX21Frame, TheRegistryMakesIt) {
  QWidget owner;
  TEditorFrame* made = CreateEditorFrame(TEditorKind::KX21, &owner, prompts);
  EXPECT_NE(qobject_cast<TfrmKX21*>(made), nullptr);
}

TEST_F(KX21Frame, DefaultsAfterInit) {
  TfrmKX21& f = *frame;
  ASSERT_EQ(f.pgcMain->count(), 2);
  EXPECT_EQ(f.pgcMain->tabText(0), U("Параметры"));
  EXPECT_EQ(f.pgcMain->tabText(1), U("Коды"));
  EXPECT_EQ(f.grpIP->title(), U(" IP : порт "));

  struct {
    QSpinBox* Spin;
    int Min, Max, Value;
    bool Enabled;
  } const spins[] = {
      {f.spnDelayIn, 0, 180, 30, false},   {f.spnDelayOut, 0, 180, 30, false},
      {f.spnMemory, 0, 8, 5, false},       {f.spnTry, 2, 5, 3, true},
      {f.spnPeriod, 1, 24, 4, true},       {f.spnGprsTry, 1, 5, 2, false},
      {f.spnGprsPeriod, 0, 120, 0, false},
  };
  for (const auto& s : spins) {
    const std::string name = s.Spin->objectName().toStdString();
    EXPECT_EQ(s.Spin->minimum(), s.Min) << name;
    EXPECT_EQ(s.Spin->maximum(), s.Max) << name;
    EXPECT_EQ(s.Spin->value(), s.Value) << name;
    EXPECT_EQ(s.Spin->isEnabled(), s.Enabled) << name;
  }
  for (QCheckBox* on : {f.chbBat, f.chbPower, f.chbSMSAdmin, f.chbSIMAdmin})
    EXPECT_TRUE(on->isChecked()) << on->objectName().toStdString();
  for (QCheckBox* off : {f.chbGPRS, f.chbGuardError, f.chbBeep})
    EXPECT_FALSE(off->isChecked()) << off->objectName().toStdString();
  for (QWidget* gprs : std::initializer_list<QWidget*>{f.edtIP1, f.edtPort1, f.edtIP2, f.edtPort2,
                                                       f.edtAPN, f.edtAPNUser, f.edtAPNPass})
    EXPECT_FALSE(gprs->isEnabled()) << gprs->objectName().toStdString();

  // Zone 1 arms by the communicator: short lists, and the line its
  // neighbours have (the image has no code for none).
  EXPECT_EQ(f.cbxZoneType1->currentText(), U("Постановочная коммуникатор"));
  EXPECT_EQ(Items(f.cbxZoneUse1),
            (QStringList{U("Не используется"), U("Нормально замкнут"), U("Нормально разомкнут")}));
  EXPECT_EQ(f.cbxZoneUse1->currentText(), U("Нормально замкнут"));
  EXPECT_TRUE(f.cbxZoneUse1->isEnabled());
  for (QComboBox* type : {f.cbxZoneType2, f.cbxZoneType3, f.cbxZoneType4}) {
    EXPECT_EQ(Items(type), (QStringList{U("Круглосуточная"), U("Охранная")}));
    EXPECT_EQ(type->currentText(), U("Круглосуточная"));
    EXPECT_TRUE(type->isEnabled());
  }
  for (QComboBox* use : {f.cbxZoneUse2, f.cbxZoneUse3, f.cbxZoneUse4})
    EXPECT_EQ(use->currentText(), U("Нормально замкнут"));

  ASSERT_EQ(f.vtr1->Codes()->rowCount(), 20);
  EXPECT_EQ(f.vtr1->Codes()->index(0, 0).data().toString(), U("Включение питания"));
  EXPECT_EQ(f.vtr1->Codes()->index(0, 1).data().toString(), "0F");
  EXPECT_EQ(f.vtr1->columnWidth(0), 320);
  EXPECT_EQ(f.vtr1->columnWidth(1), 55);
}

TEST_F(KX21Frame, AnUnusedLineClosesItsZoneType) {
  TfrmKX21& f = *frame;
  f.cbxZoneType3->setCurrentIndex(1);  // "Охранная"
  f.cbxZoneUse3->setCurrentIndex(0);   // "Не используется"
  EXPECT_FALSE(f.cbxZoneType3->isEnabled());
  EXPECT_EQ(f.cbxZoneType3->currentText(), U("Круглосуточная"));
  EXPECT_EQ(Json()["zonetype"][2], 0);
  f.cbxZoneUse3->setCurrentIndex(1);
  EXPECT_TRUE(f.cbxZoneType3->isEnabled());
  EXPECT_EQ(f.cbxZoneType3->currentText(), U("Круглосуточная"));
}

TEST_F(KX21Frame, ZoneOneTypeTransitions) {
  TfrmKX21& f = *frame;
  f.cbxZoneType1->setCurrentIndex(0);  // "Круглосуточная": full lists
  ASSERT_EQ(f.cbxZoneUse1->count(), 4);
  ASSERT_EQ(f.cbxZoneType2->count(), 4);
  f.cbxZoneUse1->setCurrentIndex(3);   // "Оконечный резистор"
  f.cbxZoneType2->setCurrentIndex(2);  // "Проходная"
  EXPECT_TRUE(f.spnMemory->isEnabled());

  f.cbxZoneType1->setCurrentIndex(3);  // "Постановочная коммуникатор"
  EXPECT_EQ(f.cbxZoneUse1->currentText(), U("Нормально разомкнут"));
  EXPECT_EQ(f.cbxZoneType2->currentText(), U("Круглосуточная"));
  EXPECT_EQ(f.cbxZoneType2->count(), 2);
  EXPECT_FALSE(f.spnMemory->isEnabled());
  EXPECT_EQ(Json()["zoneuse"][0], 2);
  EXPECT_EQ(Json()["zonetype"][1], 0);

  f.cbxZoneType1->setCurrentIndex(2);  // "Постановочная импульс"
  EXPECT_EQ(f.cbxZoneUse1->currentText(), U("Оконечный резистор"));
  EXPECT_FALSE(f.cbxZoneUse1->isEnabled());
  EXPECT_TRUE(f.spnDelayIn->isEnabled());
  EXPECT_TRUE(f.spnDelayOut->isEnabled());
  EXPECT_TRUE(f.spnMemory->isEnabled());

  f.cbxZoneType1->setCurrentIndex(0);  // "Круглосуточная"
  EXPECT_TRUE(f.cbxZoneUse1->isEnabled());
  EXPECT_EQ(f.cbxZoneUse1->currentText(), U("Оконечный резистор"));
  EXPECT_FALSE(f.spnDelayIn->isEnabled());
  EXPECT_FALSE(f.spnDelayOut->isEnabled());
}

// The GPRS box and, as the device's own editor has it, the sound box both
// apply the GPRS rule; the values stay and are still written.
TEST_F(KX21Frame, GprsRule) {
  TfrmKX21& f = *frame;
  f.chbGPRS->click();
  EXPECT_TRUE(f.edtPort2->isEnabled());
  EXPECT_TRUE(f.spnGprsTry->isEnabled());
  f.edtIP1->setText("10.0.0.1");
  f.chbBeep->click();
  EXPECT_TRUE(f.edtIP1->isEnabled());
  f.chbGPRS->click();
  EXPECT_FALSE(f.edtIP1->isEnabled());
  EXPECT_FALSE(f.spnGprsPeriod->isEnabled());
  // The port shown from the start is the one written.
  EXPECT_EQ(Json()["ip"][0], "10.0.0.1:3030");
}

TEST_F(KX21Frame, ColouringAndKeyFilters) {
  TfrmKX21& f = *frame;
  const QColor red(255, 0, 0), black(0, 0, 0);
  struct {
    QLineEdit* Edit;
    const char* Text;
    QColor Colour;
  } const cases[] = {
      {f.edtPort1, "70000", red},         {f.edtPort1, "", red},
      {f.edtPort1, "3030", black},        {f.edtPort2, "65535", black},
      {f.edtIP2, "10.0.0.300", red},      {f.edtIP2, "10.0.0.3", black},
      {f.edtPhone4, "49512345678", red},  {f.edtPhone4, "+79161234567", red},
      {f.edtPhone4, "4951234567", black},
  };
  for (const auto& c : cases) {
    c.Edit->setText(c.Text);
    EXPECT_EQ(TextColour(c.Edit), c.Colour) << c.Edit->objectName().toStdString() << " " << c.Text;
  }

  f.chbGPRS->click();
  f.edtPort1->clear();
  QTest::keyClicks(f.edtPort1, "30a3.0");
  EXPECT_EQ(f.edtPort1->text(), "3030");
  f.edtPhone2->clear();
  QTest::keyClicks(f.edtPhone2, "7+916");
  EXPECT_EQ(f.edtPhone2->text(), "7916");
  f.edtPhone2->setCursorPosition(0);
  QTest::keyClick(f.edtPhone2, '+');
  EXPECT_EQ(f.edtPhone2->text(), "+7916");
}

TEST_F(KX21Frame, AnImageFillsTheControlsAndComesBackUnchanged) {
  TKX21Config device;
  device.Init(0);
  TKX21Data& d = device.Data();
  d.Gprs = true;
  d.ZoneType = {2, 3, 0, 0};  // zone 1 arms by pulse: full lists
  d.ZoneLine = {3, 2, 0, 1};
  d.Phone[0] = "+791612345678";
  d.Ip = {"10.0.0.1", "192.168.1.2"};
  d.Port = {"5000", "3030"};
  d.Apn = {"internet", "gdata", "secret"};
  d.Codes[4].Code = "7F";
  device.Zone1TypeRule();
  const std::string image = device.ToDevice();

  frame->FromDevice(image);
  TfrmKX21& f = *frame;
  EXPECT_EQ(f.cbxZoneType1->currentText(), U("Постановочная импульс"));
  EXPECT_EQ(f.cbxZoneType2->currentText(), U("Входная"));
  EXPECT_EQ(f.cbxZoneUse1->currentText(), U("Оконечный резистор"));
  EXPECT_FALSE(f.cbxZoneUse1->isEnabled());
  EXPECT_FALSE(f.cbxZoneType3->isEnabled());  // its line is not used
  EXPECT_EQ(f.edtPort1->text(), "5000");
  EXPECT_TRUE(f.edtAPN->isEnabled());
  EXPECT_EQ(f.vtr1->Codes()->index(4, 1).data().toString(), "7F");
  EXPECT_EQ(f.ToDevice(), image);

  const std::string before = f.ToJson();
  EXPECT_ANY_THROW(f.FromDevice(image.substr(0, 100)));
  EXPECT_EQ(f.ToJson(), before);
  f.KeyEvent("<key>\x01\x02\x03\x04\x05\x06");
  EXPECT_EQ(f.ToJson(), before);
}

// The KX-21 takes a code only once its edit has ended.
TEST_F(KX21Frame, AnOpenCodeListDoesNotCountYet) {
  frame->show();
  frame->vtr1->EditCode(0);
  QComboBox* combo = frame->vtr1->Editor()->Combo();
  ASSERT_NE(combo, nullptr);
  combo->setCurrentIndex(combo->findText("3E"));
  EXPECT_EQ(Json()["kods"][0], 0x0F);
  QTest::keyClick(combo, Qt::Key_Return);
  EXPECT_EQ(Json()["kods"][0], 0x3E);
}

}  // namespace

namespace {

// A port the two bytes of the image cannot hold is not sent as its low 16
// bits: the edit is red and the write is refused, naming the field.
TEST_F(KX21Frame, APortOutsideItsRangeIsNotWritten) {
  TfrmKX21& f = *frame;
  f.chbGPRS->click();
  f.edtPort1->setText("70000");
  EXPECT_EQ(f.edtPort1->palette().color(QPalette::Active, QPalette::Text), QColor(255, 0, 0));
  try {
    f.ToDevice();
    ADD_FAILURE() << "written";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("«Порт сервера 1»: значение 70000"), std::string::npos)
        << e.what();
  }
  f.edtPort1->setText("65535");
  EXPECT_NO_THROW(f.ToDevice());
}

}  // namespace
