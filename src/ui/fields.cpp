#include "ui/fields.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPalette>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QToolTip>
#include <QVBoxLayout>
#include <QVariant>
#include <algorithm>

#include "editors/apn.h"
#include "editors/cp1251.h"
#include "editors/field_helpers.h"
#include "ui/prompts.h"

namespace {

// Why a key filter keeps a character out.
const char* const kRefusedChar = "Символ «%1» здесь не вводится: %2.";
const char* const kRefusedBlank = "Пробел здесь не вводится: %1.";
const char* const kPhoneDigits = "номер телефона набирается цифрами";
const char* const kPhonePlus = "«+» может стоять только первым";
const char* const kAddressChars = "IP-адрес набирается цифрами и точками";
const char* const kDigitsOnly = "здесь вводятся только цифры";
const char* const kApnSeparators =
    "прибор разделяет APN, пользователя и пароль запятыми и кавычками, в самих текстах они "
    "пропали бы";
const char* const kTooLong = "здесь не больше %1 символов";
// How long the tip stays when the technician does not move on first.
constexpr int kRefusalTipMs = 5000;

const char* const kPinCaption = "Новый PIN1";
const char* const kPinNewLabel = "Новый PIN1";
const char* const kPinCheckLabel = "Повтор PIN1";
const char* const kPinCurrLabel = "Текущий PIN1";

bool IsAsciiDigit(QChar ch) {
  return ch >= QLatin1Char('0') && ch <= QLatin1Char('9');
}

// A list wide enough to show its longest entry whole in its closed box,
// whatever it holds now: rules refill lists after the layout first asked for
// their size, and a style's own estimate can fall a few pixels short of the
// field it draws the text in.
class TListBox : public QComboBox {
 public:
  explicit TListBox(QWidget* parent) : QComboBox(parent) {
    // Asks the layout again whenever the entries change.
    setSizeAdjustPolicy(QComboBox::AdjustToContents);
  }
  QSize sizeHint() const override { return Widened(QComboBox::sizeHint()); }
  QSize minimumSizeHint() const override { return Widened(QComboBox::minimumSizeHint()); }

 private:
  QSize Widened(QSize size) const {
    int longest = 0;
    for (int i = 0; i < count(); ++i)
      longest = std::max(longest, fontMetrics().horizontalAdvance(itemText(i)));
    QStyleOptionComboBox option;
    initStyleOption(&option);
    option.rect = QRect(0, 0, 1000, size.height());
    const QRect field =
        style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    // The text is drawn a pixel in from either side of the field.
    size.setWidth(std::max(size.width(), longest + 2 + option.rect.width() - field.width()));
    return size;
  }
};

void GuardWheel(QWidget* control) {
  if (control->findChild<TWheelGuard*>(QString(), Qt::FindDirectChildrenOnly) == nullptr)
    new TWheelGuard(control);
}

}  // namespace

QString FromCp1251(const std::string& text) {
  return QString::fromStdString(Cp1251ToUtf8(text));
}

std::string ToCp1251(const QString& text) {
  return Utf8ToCp1251(text.toStdString());
}

QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy) {
  auto* label = Named(new QLabel(Tr(text), parent), name);
  if (buddy != nullptr) label->setBuddy(buddy);
  return label;
}

QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text) {
  return Named(new QCheckBox(Tr(text), parent), name);
}

QSpinBox* MakeSpin(QWidget* parent, const char* name) {
  auto* spin = Named(new QSpinBox(parent), name);
  GuardWheel(spin);
  return spin;
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  return Named(new QLineEdit(parent), name);
}

QComboBox* MakeList(QWidget* parent, const char* name, std::span<const char* const> items) {
  auto* box = Named(new TListBox(parent), name);
  box->setEditable(false);
  GuardWheel(box);
  for (const char* item : items) box->addItem(Tr(item));
  return box;
}

QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title) {
  return Named(new QGroupBox(Tr(title), parent), name);
}

QTabWidget* MakePageControl(QWidget* frame) {
  auto* top = new QVBoxLayout(frame);
  top->setContentsMargins(0, 0, 0, 0);
  auto* pages = Named(new QTabWidget(frame), "pgcMain");
  top->addWidget(pages);
  return pages;
}

QVBoxLayout* MakePage(QWidget*& page, const char* name) {
  page = Named(new QWidget, name);
  auto* layout = new QVBoxLayout(page);
  Compact(layout);
  return layout;
}

void SetupSpin(QSpinBox* spin, TSpinRange range) {
  spin->setRange(range.Min, range.Max);
  GuardWheel(spin);
}

void ConnectSpinText(QSpinBox* spin, QObject* context, const std::function<void()>& changed) {
  QObject::connect(spin, &QSpinBox::textChanged, context, changed);
  if (auto* edit = spin->findChild<QLineEdit*>())
    QObject::connect(edit, &QLineEdit::textChanged, context, changed);
}

int SpinValue(const QSpinBox* spin, TSpinRange range) {
  bool ok = false;
  const int value = spin->cleanText().toInt(&ok);
  return range.Clamp(ok ? value : 0);
}

bool PhoneTextValid(const QString& text) {
  if (text.isEmpty()) return true;
  if (text.startsWith(QLatin1Char('+'))) return text.size() == 13;
  return text.size() == 10;
}

bool AddressTextValid(const QString& text) {
  return IsValidIPv4(ToCp1251(text));
}

bool PortTextValid(const QString& text) {
  if (text.isEmpty() || text.size() > 5) return false;
  for (QChar ch : text)
    if (!IsAsciiDigit(ch)) return false;
  return text.toInt() <= 65535;
}

bool PhoneCharAccepted(QChar ch, int caret) {
  return IsAsciiDigit(ch) || (ch == QLatin1Char('+') && caret == 0);
}

bool AddressCharAccepted(QChar ch, int) {
  return IsAsciiDigit(ch) || ch == QLatin1Char('.');
}

bool DigitCharAccepted(QChar ch, int) {
  return IsAsciiDigit(ch);
}

bool ApnCharAccepted(QChar ch, int) {
  // A character the code page lacks is stored as "?", which the text keeps.
  const std::string stored = ToCp1251(QString(ch));
  return stored.size() == 1 && ApnCharAllowed(stored[0]);
}

TEditColouring::TEditColouring(QLineEdit* edit, TTextCheck check)
    : QObject(edit), FEdit(edit), FCheck(check) {
  connect(edit, &QLineEdit::textChanged, this, &TEditColouring::Recolour);
}

void TEditColouring::Recolour() {
  // A text the device cannot take keeps the red its binding gave it.
  if (FEdit->property(kUnwritableProperty).isValid()) return;
  // Only the enabled look is tinted; a disabled edit keeps the greyed text
  // that tells the technician it cannot be typed into.
  const QColor colour = FCheck(FEdit->text()) ? kValidTextColour : kInvalidTextColour;
  QPalette palette = FEdit->palette();
  palette.setColor(QPalette::Active, QPalette::Text, colour);
  palette.setColor(QPalette::Inactive, QPalette::Text, colour);
  FEdit->setPalette(palette);
}

TCharRule PhoneChars() {
  return {PhoneCharAccepted,
          [](QChar ch, int) { return Tr(ch == QLatin1Char('+') ? kPhonePlus : kPhoneDigits); }};
}

TCharRule AddressChars() {
  return {AddressCharAccepted, [](QChar, int) { return Tr(kAddressChars); }};
}

TCharRule DigitChars() {
  return {DigitCharAccepted, [](QChar, int) { return Tr(kDigitsOnly); }};
}

TCharRule ApnChars() {
  return {ApnCharAccepted, [](QChar, int) { return Tr(kApnSeparators); }};
}

QString RefusalText(QChar ch, const QString& why) {
  if (ch == QLatin1Char(' ')) return Tr(kRefusedBlank).arg(why);
  return Tr(kRefusedChar).arg(ch).arg(why);
}

TWheelGuard::TWheelGuard(QWidget* control) : QObject(control) {
  // A wheel turned over the control no longer gives it focus either.
  control->setFocusPolicy(Qt::StrongFocus);
  control->installEventFilter(this);
}

bool TWheelGuard::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus()) return false;
  // Ignored, the event goes on to the parents: the page's scroll area.
  event->ignore();
  return true;
}

TKeyFilter::TKeyFilter(QLineEdit* edit, TCharRule rule)
    : QObject(edit), FEdit(edit), FRule(std::move(rule)) {
  edit->setAcceptDrops(false);
  edit->installEventFilter(this);
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched != FEdit) return QObject::eventFilter(watched, event);
  TRefusedChar refused;
  if (!FilterTypedInput(FEdit, event, FRule.Accept, &refused)) return false;
  if (refused.Caret >= 0)
    QToolTip::showText(FEdit->mapToGlobal(QPoint(0, FEdit->height())),
                       RefusalText(refused.Char, FRule.Why(refused.Char, refused.Caret)), FEdit,
                       QRect(), kRefusalTipMs);
  return true;
}

TCharRule LengthLimited(const QLineEdit* edit, TCharRule rule, int maxLength) {
  // The character at `caret` is the n-th of what goes in at the insert
  // position; the selection it replaces goes.
  const auto fits = [edit, maxLength](int caret) {
    const int insertAt = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int kept = int(edit->text().size() - edit->selectedText().size());
    return kept + (caret - insertAt + 1) <= maxLength;
  };
  return {[accept = rule.Accept, fits](QChar ch, int caret) {
            return accept(ch, caret) && fits(caret);
          },
          [rule, maxLength](QChar ch, int caret) {
            return rule.Accept(ch, caret) ? Tr(kTooLong).arg(maxLength) : rule.Why(ch, caret);
          }};
}

void InstallKeyFilter(QLineEdit* edit, TCharRule rule) {
  new TKeyFilter(edit, std::move(rule));
}

void InstallColouring(QLineEdit* edit, TTextCheck check) {
  new TEditColouring(edit, check);
}

void SetupPhoneEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, PhoneChars());
  InstallColouring(edit, PhoneTextValid);
}

void SetupAddressEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, AddressChars());
  InstallColouring(edit, AddressTextValid);
}

void SetupPortEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, DigitChars());
  InstallColouring(edit, PortTextValid);
}

void SetupApnEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, ApnChars());
}

void RecolourEdit(QLineEdit* edit) {
  if (auto* colouring = edit->findChild<TEditColouring*>(QString(), Qt::FindDirectChildrenOnly))
    colouring->Recolour();
}

void SetEditText(QLineEdit* edit, const QString& text) {
  if (edit->text() == text) return;
  {
    const QSignalBlocker block(edit);
    edit->setText(text);
  }
  RecolourEdit(edit);
}

bool ChangePin(QWidget* owner, IPrompts& prompts, std::string& pin) {
  TfrmNewPass dialog(owner);
  dialog.setWindowTitle(QString::fromUtf8(kPinCaption));
  dialog.FCurrPass = FromCp1251(pin);
  dialog.edtCurrPass->clear();
  dialog.edtNewPass->clear();
  dialog.edtNewPassCheck->clear();
  dialog.lblNewPass->setText(QString::fromUtf8(kPinNewLabel));
  dialog.lblNewPassCheck->setText(QString::fromUtf8(kPinCheckLabel));
  dialog.lblCurrPass->setText(QString::fromUtf8(kPinCurrLabel));
  dialog.FExactLen = static_cast<int>(kPinDigits);
  if (prompts.Exec(dialog) != QDialog::Accepted) return false;
  pin = ToCp1251(dialog.edtNewPass->text());
  return true;
}

void AddScrollPage(QTabWidget* tabs, QWidget* page, const QString& title) {
  auto* scroll = new QScrollArea(tabs);
  scroll->setObjectName(page->objectName() + QStringLiteral("Scroll"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setWidget(page);
  tabs->addTab(scroll, title);
}

void AddDown(QGridLayout* grid, std::initializer_list<QWidget*> widgets, int rows) {
  for (QWidget* w : widgets) {
    const int at = grid->count();
    grid->addWidget(w, at % rows, at / rows);
  }
}

void Compact(QLayout* layout) {
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setSpacing(4);
}
