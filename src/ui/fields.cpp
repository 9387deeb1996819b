#include "ui/fields.h"

#include <QCheckBox>
#include <QComboBox>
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
#include <QVBoxLayout>
#include <algorithm>

#include "editors/apn.h"
#include "editors/cp1251.h"
#include "editors/field_helpers.h"
#include "ui/prompts.h"

namespace {

const char* const kPinCaption = "Новый PIN1";
const char* const kPinNewLabel = "Новый PIN1";
const char* const kPinCheckLabel = "Повтор PIN1";
const char* const kPinCurrLabel = "Текущий PIN1";
constexpr int kPinLength = 4;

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
  return Named(new QSpinBox(parent), name);
}

QLineEdit* MakeEdit(QWidget* parent, const char* name) {
  return Named(new QLineEdit(parent), name);
}

QComboBox* MakeList(QWidget* parent, const char* name, std::span<const char* const> items) {
  auto* box = Named(new TListBox(parent), name);
  box->setEditable(false);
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
  // Only the enabled look is tinted; a disabled edit keeps the greyed text
  // that tells the technician it cannot be typed into.
  const QColor colour = FCheck(FEdit->text()) ? kValidTextColour : kInvalidTextColour;
  QPalette palette = FEdit->palette();
  palette.setColor(QPalette::Active, QPalette::Text, colour);
  palette.setColor(QPalette::Inactive, QPalette::Text, colour);
  FEdit->setPalette(palette);
}

TKeyFilter::TKeyFilter(QLineEdit* edit, TCharAccept accept)
    : QObject(edit), FEdit(edit), FAccept(std::move(accept)) {
  edit->setAcceptDrops(false);
  edit->installEventFilter(this);
}

bool TKeyFilter::eventFilter(QObject* watched, QEvent* event) {
  if (watched == FEdit) return FilterTypedInput(FEdit, event, FAccept);
  return QObject::eventFilter(watched, event);
}

TCharAccept LengthLimited(const QLineEdit* edit, TCharAccept accept, int maxLength) {
  return [edit, accept = std::move(accept), maxLength](QChar ch, int caret) {
    // The character at `caret` is the n-th of what goes in at the insert
    // position; the selection it replaces goes.
    const int insertAt = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    const int kept = int(edit->text().size() - edit->selectedText().size());
    return accept(ch, caret) && kept + (caret - insertAt + 1) <= maxLength;
  };
}

void InstallKeyFilter(QLineEdit* edit, TCharAccept accept) {
  new TKeyFilter(edit, std::move(accept));
}

void InstallColouring(QLineEdit* edit, TTextCheck check) {
  new TEditColouring(edit, check);
}

void SetupPhoneEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, PhoneCharAccepted);
  InstallColouring(edit, PhoneTextValid);
}

void SetupAddressEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, AddressCharAccepted);
  InstallColouring(edit, AddressTextValid);
}

void SetupPortEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, DigitCharAccepted);
  InstallColouring(edit, PortTextValid);
}

void SetupApnEdit(QLineEdit* edit) {
  InstallKeyFilter(edit, ApnCharAccepted);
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
  dialog.FExactLen = kPinLength;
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
