// Placement of boxes and dialogs, and the small dialogs' rules.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include "ui/login_dialog.h"
#include "ui/prompts.h"
#include "ui/select_dialog.h"
#include "ui/set_gid_dialog.h"

// Each expected point is written as window origin plus half the window minus half the dialog, with
// integer halves: 621 gives 310 and 546 gives 273. The 900-wide dialog would start at 100 + 310 -
// 450 = -40, so the left limit of 100 + 20 = 120 applies. At 581 wide, centring itself gives 100 +
// 310 - 290 = 120. Only the left edge is limited: the 700-high dialog keeps its top at -77, and a
// window at x = -300 gives -150, which is right of its own limit of -280.
TEST(CentredDialogPos, CentresAndKeepsTwentyPixelsFromTheLeftEdge) {
  struct TCase {
    QRect Main;
    QSize Dialog;
    QPoint Want;
  } cases[] = {
      {{100, 50, 621, 546}, {200, 100}, {100 + 310 - 100, 50 + 273 - 50}},
      {{100, 50, 621, 546}, {201, 101}, {100 + 310 - 100, 50 + 273 - 50}},  // halves toward zero
      {{100, 50, 621, 546}, {900, 100}, {120, 50 + 273 - 50}},              // wider than the window
      {{100, 50, 621, 546}, {581, 100}, {120, 273}},                        // exactly at the limit
      {{0, 0, 621, 546}, {200, 700}, {210, 273 - 350}},  // taller: top may go above
      {{-300, 10, 400, 300}, {100, 100}, {-300 + 200 - 50, 10 + 150 - 50}},
  };
  for (const TCase& c : cases) {
    EXPECT_EQ(CentredDialogPos(c.Main, c.Dialog), c.Want)
        << c.Main.x() << "," << c.Main.y() << " " << c.Dialog.width() << "x" << c.Dialog.height();
  }
}

// The real boxes: caption, icon, buttons and place, answered by a timer.
class ScreenPromptsTest : public ::testing::Test {
 protected:
  // The window must be on screen first, because the expected places are computed from its frame
  // geometry.
  void SetUp() override {
    FMain.setGeometry(200, 150, 621, 546);
    FMain.show();
  }
  // Runs `answer` on the box once it is up.
  void WhenUp(std::function<void(QMessageBox&)> answer) {
    // The box blocks the test in its own event loop, and the timer fires inside that loop. WhenUp
    // therefore has to be called before the call that opens the box, once for each box. The
    // callback is copied, since WhenUp has returned by the time it runs.
    QTimer::singleShot(50, [answer] {
      auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      answer(*box);
    });
  }
  // Declared before the prompts, which take its address, so it is built first and destroyed last.
  QWidget FMain;
  TScreenPrompts FPrompts{&FMain};
};

// Everything is read inside the callback, because the box exists only while Confirm is blocked.
// The checks follow once it has returned.
TEST_F(ScreenPromptsTest, ConfirmationAsksYesOrNoCentredOnTheWindow) {
  QString caption;
  QStringList buttons;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QPoint at;
  QPoint want;
  WhenUp([&](QMessageBox& box) {
    caption = box.windowTitle();
    icon = box.icon();
    for (QAbstractButton* b : box.buttons()) buttons << b->text();
    at = box.pos();
    want = CentredDialogPos(FMain.frameGeometry(), box.frameGeometry().size());
    QAbstractButton* yes = nullptr;
    for (QAbstractButton* b : box.buttons())
      if (b->text() == QString::fromUtf8("Да")) yes = b;
    // Without a "Да" button the box is still closed, so the test fails on its result instead of
    // hanging.
    if (yes != nullptr)
      yes->click();
    else
      box.reject();
  });
  EXPECT_TRUE(FPrompts.Confirm({}, QString::fromUtf8("Перезаписать?")));
  EXPECT_EQ(caption, QString::fromUtf8("Подтверждение"));
  EXPECT_EQ(icon, QMessageBox::Question);
  // The order of the buttons differs between platforms, so only their set is compared.
  buttons.sort();
  EXPECT_EQ(buttons, (QStringList{QString::fromUtf8("Да"), QString::fromUtf8("Нет")}));
  EXPECT_EQ(at, want);

  WhenUp([](QMessageBox& box) { box.reject(); });  // Escape means No
  EXPECT_FALSE(FPrompts.Confirm(QString::fromUtf8("Конфигурация не записана"), "?"));
}

// An empty caption selects the default one for that kind of box, while a given caption is shown as
// it stands. Plain takes no caption and shows the program's title with no icon.
TEST_F(ScreenPromptsTest, BoxKindsShowTheirIconsAndCaptions) {
  struct TSeen {
    QString Caption;
    QMessageBox::Icon Icon;
  } seen{};
  // One callback serves all four boxes by overwriting `seen`, so each box is checked before the
  // next one opens.
  auto look = [&](QMessageBox& box) {
    seen = {box.windowTitle(), box.icon()};
    box.accept();
  };
  WhenUp(look);
  FPrompts.Error({}, "x");
  EXPECT_EQ(seen.Caption, QString::fromUtf8("Ошибка"));
  EXPECT_EQ(seen.Icon, QMessageBox::Critical);
  WhenUp(look);
  FPrompts.Error("Error", "x");
  EXPECT_EQ(seen.Caption, "Error");
  WhenUp(look);
  FPrompts.Information({}, "x");
  EXPECT_EQ(seen.Caption, QString::fromUtf8("Информация"));
  EXPECT_EQ(seen.Icon, QMessageBox::Information);
  WhenUp(look);
  FPrompts.Plain(QString::fromUtf8("Неверный пароль!"));
  EXPECT_EQ(seen.Caption, QString::fromUtf8(kAppTitle));
  EXPECT_EQ(seen.Icon, QMessageBox::NoIcon);
}

TEST_F(ScreenPromptsTest, AWideBoxStaysTwentyPixelsRightOfTheWindow) {
  QPoint at;
  WhenUp([&](QMessageBox& box) {
    at = box.pos();
    box.accept();
  });
  // 400 letters without a space leave nowhere to wrap, so the box becomes too wide to be centred
  // and the left limit decides its place.
  FPrompts.Plain(QString(400, QChar('W')));
  EXPECT_EQ(at.x(), FMain.frameGeometry().left() + 20);
}

TEST_F(ScreenPromptsTest, ModalDialogsAreCentredToo) {
  TfrmSetGID dialog(&FMain);
  QPoint at;
  // The position is taken while the dialog is up; reject() then ends the blocking Exec below,
  // which returns that result.
  QTimer::singleShot(50, [&] {
    at = dialog.pos();
    dialog.reject();
  });
  EXPECT_EQ(FPrompts.Exec(dialog), QDialog::Rejected);
  EXPECT_EQ(at, CentredDialogPos(FMain.frameGeometry(), dialog.frameGeometry().size()));
}

// The refused rows cover one digit too few and one too many, letters beyond F, and an inner space.
// The signs and the "0x" prefix come in texts of exactly twelve characters, so the length check
// alone would let them through.
TEST(GidOkEnabled, TwelveHexDigitsNotZero) {
  struct TCase {
    const char* Text;
    bool Want;
  } cases[] = {
      {"030B00000001", true},  {"030b0000000f", true},
      {"FFFFFFFFFFFF", true},  {"000000000000", false},
      {"00000000001", false},  {"0000000000001", false},
      {"GGGGGGGGGGGG", false}, {"", false},
      {"03 B00000001", false}, {"-00000000001", false},
      {"+00000000001", false}, {"0x0000000001", false},
  };
  for (const TCase& c : cases) EXPECT_EQ(GidOkEnabled(c.Text), c.Want) << c.Text;
}

TEST(SetGidDialog, OkFollowsTheTextAndCancelIsTheDefault) {
  TfrmSetGID dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Введите GID"));
  EXPECT_EQ(dialog.lblCurrPass->text(), QString::fromUtf8("Новый GID"));
  EXPECT_EQ(dialog.btnOk->text(), QString::fromUtf8("ОК"));
  EXPECT_EQ(dialog.btnCancel->text(), QString::fromUtf8("Отмена"));
  EXPECT_FALSE(dialog.btnOk->isEnabled());
  EXPECT_TRUE(dialog.btnCancel->isDefault());
  // setText emits textChanged before it returns, so the button can be checked at once without an
  // event loop.
  dialog.edtGID->setText("030B00000001");
  EXPECT_TRUE(dialog.btnOk->isEnabled());
  dialog.edtGID->setText("000000000000");
  EXPECT_FALSE(dialog.btnOk->isEnabled());
}

// Clicking OK hands the password to the callback and leaves the dialog open; the click alone does
// not end the login.
TEST(LoginDialog, SendsThePasswordAndCannotBeClosedByTheUser) {
  std::vector<QString> sent;
  TfrmLogin dialog(nullptr, [&](const QString& password) { sent.push_back(password); });
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Подтверждение прав доступа"));
  EXPECT_EQ(dialog.btnOK->text(), "OK");
  EXPECT_EQ(dialog.edtPass->echoMode(), QLineEdit::Password);
  EXPECT_FALSE(dialog.windowFlags() & Qt::WindowCloseButtonHint);
  dialog.show();
  dialog.edtPass->setText("1234");
  dialog.btnOK->click();
  EXPECT_EQ(sent, std::vector<QString>{"1234"});
  EXPECT_TRUE(dialog.isVisible());

  // close() returns false when the dialog ignores the close event. Escape is tried separately
  // because QDialog handles that key through reject(), which does not depend on the missing title
  // bar button.
  EXPECT_FALSE(dialog.close());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&dialog, &escape);
  EXPECT_TRUE(dialog.isVisible());
}

TEST(SelectDialog, OffersAFixedListAndClosesWithOk) {
  TfrmSelect dialog(nullptr);
  EXPECT_EQ(dialog.windowTitle(), QString::fromUtf8("Новый ключ"));
  EXPECT_EQ(dialog.lblSelect->text(), QString::fromUtf8("Выбор"));
  EXPECT_FALSE(dialog.cbxSelect->isEditable());
  EXPECT_EQ(dialog.btnOk->text(), QString::fromUtf8("ОК"));
  dialog.btnOk->click();
  // A new QDialog starts with the result Rejected, so Accepted can only come from the click, even
  // though the dialog was never shown.
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}
