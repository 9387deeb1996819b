// The shared field helpers as every editor gets them: the mouse wheel over
// lists and spin boxes, and what a text field says about a character it
// keeps out.
#include "ui/fields.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QSpontaneKeyEvent>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <memory>

#include "editors/editor_select.h"
#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/editor_frame.h"

namespace {

std::string S(const QString& text) {
  return text.toStdString();
}

// One notch of the wheel over the middle of `control`, delivered as the
// window system delivers it: to the widget under the pointer, and on to its
// parents for as long as nobody takes it.
void Wheel(QWidget* control, int notches) {
  const QPoint at = control->rect().center();
  QWidget* under = control->childAt(at) != nullptr ? control->childAt(at) : control;
  QWheelEvent wheel(under->mapFrom(control, QPointF(at)), QPointF(control->mapToGlobal(at)),
                    QPoint(), QPoint(0, 120 * notches), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  // Only a spontaneous wheel goes on to the parents, and sendEvent would
  // clear the mark: notify delivers it as the event loop does.
  QSpontaneKeyEvent::setSpontaneous(&wheel);
  qApp->notify(under, &wheel);
}

// What a list or spin box shows, for comparison before and after.
QString Shown(const QWidget* control) {
  if (auto* box = qobject_cast<const QComboBox*>(control)) return box->currentText();
  return static_cast<const QAbstractSpinBox*>(control)->text();
}

// The notch that changes the control from where it stands (a list at its
// last entry or a spin box at its maximum does not go further).
int Notch(const QWidget* control) {
  if (auto* box = qobject_cast<const QComboBox*>(control))
    return box->currentIndex() + 1 < box->count() ? -1 : 1;
  auto* spin = static_cast<const QSpinBox*>(control);
  return spin->value() < spin->maximum() ? 1 : -1;
}

// Every editor variant in a window of the panel's size: the wheel over a
// list or spin box without focus changes neither it nor the configuration
// (so nothing is tinted unsaved) and scrolls the page instead; with focus it
// changes the control, as the technician means it to.
TEST(FieldsWheel, ChangesOnlyAFocusedListOrSpinBoxInEveryEditor) {
  for (const TEditorVariant& v : EditorVariants()) {
    const std::string label =
        std::string(EditorName(v.Choice.Kind)) + " variant " + std::to_string(v.Choice.Variant);
    TScriptedPrompts prompts;
    QWidget window;
    window.resize(444, 300);  // short, so that the pages scroll
    auto* layout = new QVBoxLayout(&window);
    TEditorFrame* frame = CreateEditorFrame(v.Choice.Kind, &window, prompts);
    ASSERT_NE(frame, nullptr) << label;
    layout->addWidget(frame);
    frame->Init(v.Choice.Variant);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QApplication::setActiveWindow(&window);
    auto* tabs = frame->findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr) << label;
    // Every switch on, so that the controls they open take part too.
    for (QCheckBox* box : frame->findChildren<QCheckBox*>())
      if (box->isEnabled() && !box->isChecked()) box->click();

    int changed = 0;
    for (int page = 0; page < tabs->count(); ++page) {
      tabs->setCurrentIndex(page);
      QApplication::processEvents();
      QList<QWidget*> controls;
      for (auto* box : tabs->widget(page)->findChildren<QComboBox*>()) controls.push_back(box);
      for (auto* spin : tabs->widget(page)->findChildren<QSpinBox*>()) controls.push_back(spin);
      for (QWidget* control : controls) {
        if (!control->isVisible() || !control->isEnabled()) continue;
        const std::string name = label + " " + S(control->objectName());
        tabs->setFocus();
        const QString before = Shown(control);
        const std::string json = frame->ToJson();
        auto* scroll = qobject_cast<QScrollArea*>(tabs->widget(page));
        QScrollBar* bar = scroll != nullptr ? scroll->verticalScrollBar() : nullptr;
        if (bar != nullptr) bar->setValue(bar->maximum() / 2);
        const int scrolled = bar != nullptr ? bar->value() : 0;

        Wheel(control, Notch(control));
        EXPECT_EQ(S(Shown(control)), S(before)) << name;
        EXPECT_EQ(frame->ToJson(), json) << name;
        EXPECT_FALSE(control->hasFocus()) << name << ": the wheel gave it focus";
        if (bar != nullptr && bar->maximum() > 0) {
          EXPECT_NE(bar->value(), scrolled) << name << ": the page did not scroll";
        }

        control->setFocus();
        Wheel(control, Notch(control));
        EXPECT_NE(S(Shown(control)), S(before)) << name << ": focused, yet the wheel did nothing";
        ++changed;
      }
    }
    EXPECT_GT(changed, 0) << label;
  }
}

struct TRefusalCase {
  const char* Name;
  void (*Setup)(QLineEdit*);
  const char* Text;  // already in the edit
  const char* Typed;
  const char* Tip;  // nullptr: the character goes in, nothing is said
};

void SetupObjectId(QLineEdit* edit) {
  InstallKeyFilter(edit, LengthLimited(edit, DigitChars(), 6));
}

// A refused character is named at the edit with the reason; an accepted
// one goes in without a word.
TEST(FieldsKeyFilter, ARefusedCharacterIsNamedWithItsReason) {
  const TRefusalCase cases[] = {
      {"APN comma", SetupApnEdit, "internet", ",",
       "Символ «,» здесь не вводится: прибор разделяет APN, пользователя и пароль запятыми и "
       "кавычками, в самих текстах они пропали бы."},
      {"APN quote", SetupApnEdit, "internet", "\"",
       "Символ «\"» здесь не вводится: прибор разделяет APN, пользователя и пароль запятыми и "
       "кавычками, в самих текстах они пропали бы."},
      {"APN letter", SetupApnEdit, "internet", ".", nullptr},
      {"phone letter", SetupPhoneEdit, "916", "a",
       "Символ «a» здесь не вводится: номер телефона набирается цифрами."},
      {"phone plus inside", SetupPhoneEdit, "916", "+",
       "Символ «+» здесь не вводится: «+» может стоять только первым."},
      {"phone blank", SetupPhoneEdit, "916", " ",
       "Пробел здесь не вводится: номер телефона набирается цифрами."},
      {"address letter", SetupAddressEdit, "10.0", "x",
       "Символ «x» здесь не вводится: IP-адрес набирается цифрами и точками."},
      {"port dot", SetupPortEdit, "30", ".",
       "Символ «.» здесь не вводится: здесь вводятся только цифры."},
      {"object number full", SetupObjectId, "123456", "7",
       "Символ «7» здесь не вводится: здесь не больше 6 символов."},
      {"object number letter", SetupObjectId, "123", "x",
       "Символ «x» здесь не вводится: здесь вводятся только цифры."},
  };
  for (const TRefusalCase& c : cases) {
    QWidget window;
    auto* edit = new QLineEdit(&window);
    c.Setup(edit);
    edit->setText(QString::fromUtf8(c.Text));
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QToolTip::hideText();
    QApplication::processEvents();
    edit->setFocus();
    edit->end(false);
    QTest::keyClicks(edit, QString::fromUtf8(c.Typed));
    if (c.Tip == nullptr) {
      EXPECT_EQ(S(edit->text()), std::string(c.Text) + c.Typed) << c.Name;
      EXPECT_FALSE(QToolTip::isVisible()) << c.Name;
      continue;
    }
    EXPECT_EQ(S(edit->text()), c.Text) << c.Name;
    EXPECT_TRUE(QToolTip::isVisible()) << c.Name;
    EXPECT_EQ(S(QToolTip::text()), c.Tip) << c.Name;
  }
}

}  // namespace
