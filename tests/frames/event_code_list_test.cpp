// The event-code list on its own: hidden rows, the in-place code list and its
// keys, the delayed click, the double click and taking a pending edit.
#include "ui/event_code_list.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <cmath>
#include <map>

#include "editors/event_codes.h"

namespace {

// A parent that counts the keys that reach it, to show what the list keeps.
class TKeyCounter : public QWidget {
 public:
  int Keys = 0;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    ++Keys;
    event->accept();
  }
};

// Contrast ratio of two colours as WCAG 2 defines it (1 to 21).
double Contrast(const QColor& a, const QColor& b) {
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) {
      return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// A palette in which every colour group gives `role` the colour `colour`.
QPalette With(QPalette palette,
              std::initializer_list<std::pair<QPalette::ColorRole, QColor>> roles) {
  for (const auto& [role, colour] : roles) palette.setColor(role, colour);
  return palette;
}

constexpr TEventCodeDefault kTable[] = {
    {"Включение питания", "1B"},
    {"Не используется прибором", "-1"},
    {"Периодический тест", "0A"},
    {"Снятие с охраны", "31"},
};

class EventCodeList : public ::testing::Test {
 protected:
  void SetUp() override {
    rows = BuildEventCodes(kTable);
    list = new TEventCodeList(&parent);
    list->setObjectName("vtr1");
    auto* layout = new QVBoxLayout(&parent);
    layout->addWidget(list);
    list->Codes()->SetRows(&rows);
    parent.resize(420, 300);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    list->setFocus();
  }
  QComboBox* Combo() const { return list->Editor()->Combo(); }
  bool Editing() const { return list->IsEditing(); }
  void Key(QWidget* to, int key) {
    QTest::keyClick(to, Qt::Key(key));
    QApplication::processEvents();
  }
  QRect Cell(int row, int column) const {
    return list->visualRect(list->Codes()->index(row, column));
  }

  TEventCodes rows;  // declared first: the rows outlive the list that shows them
  TKeyCounter parent;
  TEventCodeList* list = nullptr;
};

TEST_F(EventCodeList, HiddenRowsKeepTheirPlace) {
  ASSERT_EQ(list->Codes()->rowCount(), 4);
  EXPECT_EQ(rows[1].Code, "0");
  EXPECT_TRUE(list->isRowHidden(1, {}));
  EXPECT_FALSE(list->isRowHidden(2, {}));
  EXPECT_EQ(list->Codes()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Название"));
  EXPECT_EQ(list->Codes()->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(),
            QString::fromUtf8("Код"));
  EXPECT_FALSE(list->Codes()->flags(list->Codes()->index(0, 0)) & Qt::ItemIsEditable);
  list->EditCode(1);  // a hidden row cannot be edited
  EXPECT_FALSE(Editing());
}

TEST_F(EventCodeList, EnterTakesTheChosenCodeAndEscapeDropsIt) {
  list->EditCode(0);
  ASSERT_TRUE(Editing());
  ASSERT_NE(Combo(), nullptr);
  EXPECT_EQ(Combo()->count(), 63);
  EXPECT_EQ(Combo()->itemText(62), "3E");
  EXPECT_EQ(Combo()->currentText(), "1B");
  Combo()->setCurrentIndex(Combo()->findText("3E"));
  Key(Combo(), Qt::Key_Return);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(rows[0].Code, "3E");
  EXPECT_TRUE(list->hasFocus());

  list->EditCode(0);
  Combo()->setCurrentIndex(Combo()->findText("22"));
  Key(Combo(), Qt::Key_Escape);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(rows[0].Code, "3E");
  EXPECT_EQ(parent.Keys, 0);  // neither key went past the list
}

// A code the list does not offer is offered as well, so taking it keeps it.
TEST_F(EventCodeList, ACodeOutsideTheListIsKept) {
  rows[2].Code = "7F";
  list->Codes()->Reload();
  list->EditCode(2);
  ASSERT_NE(Combo(), nullptr);
  EXPECT_EQ(Combo()->currentText(), "7F");
  Key(Combo(), Qt::Key_Enter);
  EXPECT_EQ(rows[2].Code, "7F");
  // Nor can anything but a code reach a row.
  EXPECT_FALSE(list->Codes()->setData(list->Codes()->index(2, 1), "", Qt::EditRole));
  EXPECT_FALSE(list->Codes()->setData(list->Codes()->index(2, 1), "zz", Qt::EditRole));
  EXPECT_EQ(rows[2].Code, "7F");
}

TEST_F(EventCodeList, UpAndDownLeaveTheEditForTheNeighbouringRow) {
  list->EditCode(0);
  Combo()->setCurrentIndex(Combo()->findText("05"));
  Key(Combo(), Qt::Key_Down);
  EXPECT_FALSE(Editing());
  EXPECT_EQ(rows[0].Code, "05");
  EXPECT_EQ(list->currentIndex().row(), 2);  // the hidden row is passed over

  // With Shift the keys act in the list.
  list->EditCode(2);
  QTest::keyClick(Combo(), Qt::Key_Down, Qt::ShiftModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Editing());
  EXPECT_EQ(Combo()->currentText(), "0B");
}

TEST_F(EventCodeList, DoubleClickOnEitherColumnEditsTheCode) {
  QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, Cell(3, 0).center());
  ASSERT_TRUE(Editing());
  EXPECT_EQ(list->currentIndex(), list->Codes()->index(3, 1));
  EXPECT_EQ(Combo()->currentText(), "31");
}

TEST_F(EventCodeList, EnterStartsEditingAndEscapeAloneIsSwallowed) {
  list->setCurrentIndex(list->Codes()->index(2, 0));
  Key(list, Qt::Key_Escape);
  EXPECT_FALSE(Editing());
  Key(list, Qt::Key_Return);
  ASSERT_TRUE(Editing());
  EXPECT_EQ(list->currentIndex(), list->Codes()->index(2, 1));
  EXPECT_EQ(parent.Keys, 0);
}

TEST_F(EventCodeList, ASecondClickOnTheFocusedCodeEditsAfterTheDelay) {
  list->setCurrentIndex(list->Codes()->index(0, 1));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, Cell(0, 1).center());
  EXPECT_FALSE(Editing());
  QTest::qWait(TEventCodeList::kEditDelayMs + 100);
  EXPECT_TRUE(Editing());
}

TEST_F(EventCodeList, APendingEditIsTakenWithoutClosingTheList) {
  list->EditCode(3);
  Combo()->setCurrentIndex(Combo()->findText("2A"));
  EXPECT_EQ(rows[3].Code, "31");
  list->TakePendingEdit();
  EXPECT_EQ(rows[3].Code, "2A");
  EXPECT_TRUE(Editing());
  list->TakePendingEdit();  // nothing open: nothing happens
  Key(Combo(), Qt::Key_Escape);
  list->TakePendingEdit();
  EXPECT_EQ(rows[3].Code, "2A");
}

// The selected row as it is drawn, with the list focused and not: the colour
// most of its pixels have is its highlight, the pixel that differs most from
// that is its text. The text must read against the highlight, whatever the
// palette's own pair of colours does (a dark scheme with a mid-blue highlight,
// a light one whose highlight is as pale as its highlighted text).
TEST_F(EventCodeList, TheSelectedRowReadsInEveryPalette) {
  const QPalette base = QApplication::palette();
  const std::pair<const char*, QPalette> palettes[] = {
      {"default", base},
      {"dark", With(base, {{QPalette::Window, QColor(0x35, 0x35, 0x35)},
                           {QPalette::WindowText, Qt::white},
                           {QPalette::Base, QColor(0x2a, 0x2a, 0x2a)},
                           {QPalette::AlternateBase, QColor(0x42, 0x42, 0x42)},
                           {QPalette::Text, QColor(0xe0, 0xe0, 0xe0)},
                           {QPalette::Highlight, QColor(0x2a, 0x82, 0xda)},
                           {QPalette::HighlightedText, Qt::white}})},
      {"pale highlight", With(base, {{QPalette::Highlight, QColor(0xcc, 0xe8, 0xff)},
                                     {QPalette::HighlightedText, QColor(0xf4, 0xf4, 0xf4)}})},
  };
  const QModelIndex selected = list->Codes()->index(2, 0);
  list->setCurrentIndex(selected);
  for (const auto& [name, palette] : palettes) {
    parent.setPalette(palette);
    for (const bool focused : {true, false}) {
      if (focused)
        list->setFocus();
      else
        list->clearFocus();
      QApplication::processEvents();
      const QImage image = list->viewport()->grab().toImage();
      QRect row = list->visualRect(selected).united(list->visualRect(list->Codes()->index(2, 1)));
      row.setBottom(row.bottom() - 1);  // the grid line under the row
      std::map<QRgb, int> counts;
      for (int y = row.top(); y <= row.bottom(); ++y)
        for (int x = row.left(); x <= row.right(); ++x) ++counts[image.pixel(x, y)];
      QRgb highlight = counts.begin()->first;
      for (const auto& [rgb, n] : counts)
        if (n > counts[highlight]) highlight = rgb;
      QColor text(highlight);
      for (const auto& [rgb, n] : counts)
        if (Contrast(QColor(rgb), QColor(highlight)) > Contrast(text, QColor(highlight)))
          text = QColor(rgb);
      SCOPED_TRACE(std::string(name) + (focused ? ", focused" : ", not focused"));
      EXPECT_NE(QColor(highlight).name(), palette.color(QPalette::Base).name())
          << "the row is not highlighted";
      EXPECT_GE(Contrast(text, QColor(highlight)), 4.5)
          << text.name().toStdString() << " on " << QColor(highlight).name().toStdString();
    }
  }
}

}  // namespace
