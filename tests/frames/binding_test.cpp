// The binding piece on its own: rules follow a change into the model, showing
// the model runs none, and the table check finds a control left out.
#include "ui/binding.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <QSpinBox>
#include <QWidget>

#include "binding_check.h"
#include "ui/fields.h"

namespace {

struct TData {
  std::string Name;
  bool On = false;
  int Count = 3;
  int Pick = -1;
};

struct TBoundForm {
  TBoundForm() : binder(&form) {
    edtName->setObjectName("edtName");
    chbOn->setObjectName("chbOn");
    spnCount->setObjectName("spnCount");
    cbxPick->setObjectName("cbxPick");
    cbxPick->addItems({"a", "b", "c"});
  }
  QWidget form;
  QLineEdit* edtName = new QLineEdit(&form);
  QCheckBox* chbOn = new QCheckBox(&form);
  QSpinBox* spnCount = new QSpinBox(&form);
  QComboBox* cbxPick = new QComboBox(&form);
  TData data;
  TBinder binder;
};

TEST(Binder, RulesSeeTheModelChangedAndShowRunsNoRule) {
  TBoundForm f;
  std::vector<std::string> seen;
  f.binder.Text(f.edtName, f.data.Name, [&] { seen.push_back("name=" + f.data.Name); });
  f.binder.Check(f.chbOn, f.data.On, [&] { seen.push_back(f.data.On ? "on" : "off"); });
  f.binder.Spin(f.spnCount, f.data.Count, {1, 9},
                [&] { seen.push_back("count=" + std::to_string(f.data.Count)); });
  f.binder.Index(f.cbxPick, f.data.Pick,
                 [&] { seen.push_back("pick=" + std::to_string(f.data.Pick)); });

  f.binder.Show();
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(f.spnCount->value(), 3);
  EXPECT_EQ(f.cbxPick->currentIndex(), -1);

  f.edtName->setText("x");
  f.chbOn->click();
  f.spnCount->setValue(7);
  f.cbxPick->setCurrentIndex(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"name=x", "on", "count=7", "pick=2"}));

  // An index the list does not have shows as no selection.
  f.data.Pick = 5;
  seen.clear();
  f.binder.Show();
  EXPECT_EQ(f.cbxPick->currentIndex(), -1);
  EXPECT_TRUE(seen.empty());

  EXPECT_THROW(f.binder.Check(f.chbOn, f.data.On), std::logic_error);
}

TEST(Binder, TableCheckFindsAControlLeftOut) {
  TBoundForm f;
  f.binder.Text(f.edtName, f.data.Name);
  f.binder.Check(f.chbOn, f.data.On);
  f.binder.Spin(f.spnCount, f.data.Count, {1, 9});
  EXPECT_NONFATAL_FAILURE(binding_check::ExpectEveryEditableControlBound(f.form, f.binder),
                          "cbxPick is not in the binding table");
  binding_check::ExpectEveryEditableControlBound(f.form, f.binder, {"cbxPick"});
  f.binder.Index(f.cbxPick, f.data.Pick);
  binding_check::ExpectEveryEditableControlBound(f.form, f.binder);
  binding_check::ExpectEntriesRoundTrip(f.binder);
}

// A text the device cannot take stays red and out of the model even where
// the edit's own check passes it, whether that check was tied to the edit
// before its binding or after it (a frame that makes and binds a field in one
// call installs the check after); mended, the check colours it again.
TEST(Binder, AnUnwritableTextStaysRedWhicheverWasTiedFirst) {
  const TTextCheck anyText = [](const QString&) { return true; };
  for (const bool checkFirst : {true, false}) {
    SCOPED_TRACE(checkFirst ? "check first" : "binding first");
    TBoundForm f;
    if (checkFirst) InstallColouring(f.edtName, anyText);
    f.binder.Text(f.edtName, f.data.Name);
    if (!checkFirst) InstallColouring(f.edtName, anyText);
    const auto colour = [&] {
      return f.edtName->palette().color(QPalette::Active, QPalette::Text);
    };

    f.edtName->setText(QString("ab") + QChar(0) + "c");
    EXPECT_EQ(colour(), kInvalidTextColour);
    EXPECT_EQ(f.binder.FirstUnwritable(), f.edtName);
    EXPECT_TRUE(f.data.Name.empty());

    f.edtName->setText("abc");
    EXPECT_EQ(colour(), kValidTextColour);
    EXPECT_EQ(f.binder.FirstUnwritable(), nullptr);
    EXPECT_EQ(f.data.Name, "abc");
  }
}

}  // namespace
