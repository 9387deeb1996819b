// Qt pieces every editor frame shares: text conversion to the device's code
// page, named controls for layouts, spin boxes from a model's range, the
// coloured phone and address edits with their key filters, and the SIM PIN
// change through TfrmNewPass.
#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>

#include "editors/field_types.h"
#include "ui/new_pass_dialog.h"

class IPrompts;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLayout;
class QLineEdit;
class QTabWidget;
class QVBoxLayout;
class QSpinBox;
class QWidget;

// Model texts are Windows-1251 bytes; widgets hold Unicode.
QString FromCp1251(const std::string& text);
std::string ToCp1251(const QString& text);

// A UTF-8 text of the program's own (captions, labels) for a widget.
inline QString Tr(const char* text) {
  return QString::fromUtf8(text);
}

// Gives `widget` its object name (the control's name in the technician's
// manual and in tests) and returns it, for one-line construction.
template <class W>
W* Named(W* widget, const char* name) {
  widget->setObjectName(QLatin1String(name));
  return widget;
}

// A named label with a UTF-8 caption, optionally the buddy of a control.
QLabel* MakeLabel(QWidget* parent, const char* name, const char* text, QWidget* buddy = nullptr);
// Named controls with UTF-8 captions. Spin boxes and lists (MakeSpin,
// MakeList, and every spin box SetupSpin ranges) take the mouse wheel only
// while they have focus; otherwise it scrolls the page they stand on.
QCheckBox* MakeCheck(QWidget* parent, const char* name, const char* text);
QSpinBox* MakeSpin(QWidget* parent, const char* name);
QLineEdit* MakeEdit(QWidget* parent, const char* name);
// A list to choose from (no typed text), holding `items` (UTF-8); its closed
// box is always wide enough for the longest entry it holds.
QComboBox* MakeList(QWidget* parent, const char* name, std::span<const char* const> items = {});
QGroupBox* MakeGroup(QWidget* parent, const char* name, const char* title);

// An editor frame's page control ("pgcMain"), filling the frame.
QTabWidget* MakePageControl(QWidget* frame);
// A new page widget named `name` and its compact vertical layout; the page
// goes onto the page control with AddScrollPage once it is filled.
QVBoxLayout* MakePage(QWidget*& page, const char* name);

// Range from the model; the spin box then clamps whatever it is given.
void SetupSpin(QSpinBox* spin, TSpinRange range);
// Calls `changed` on every change of the spin box's text: stepped, typed, and
// also emptied, which QSpinBox itself does not signal.
void ConnectSpinText(QSpinBox* spin, QObject* context, const std::function<void()>& changed);
// What the spin box holds for the model: its text as a number, an emptied
// (or otherwise unreadable) text as 0, clamped to `range` either way.
int SpinValue(const QSpinBox* spin, TSpinRange range);

// Text colours of the checked edits.
inline const QColor kValidTextColour{0, 0, 0};
inline const QColor kInvalidTextColour{255, 0, 0};
// Set on a bound text edit while the device cannot take its text (TBinder);
// holds the reason. The edit stays red meanwhile, whatever its own check
// says and whichever of the two was tied to the edit first.
inline constexpr const char* kUnwritableProperty = "twUnwritable";

// Valid phone: empty, "+" and 12 more characters, or 10 characters without "+".
bool PhoneTextValid(const QString& text);
// Valid address: a dotted quad IsValidIPv4 accepts.
bool AddressTextValid(const QString& text);
// Valid port: a decimal number not above 65535; empty is not valid.
bool PortTextValid(const QString& text);

// Characters the key filters let in.
bool PhoneCharAccepted(QChar ch, int caret);    // digits; "+" only at the start
bool AddressCharAccepted(QChar ch, int caret);  // digits and "."
bool DigitCharAccepted(QChar ch, int caret);    // digits
bool ApnCharAccepted(QChar ch, int caret);      // all but what the APN text cannot keep

using TTextCheck = bool (*)(const QString&);

// A key filter's rule: which characters go in, and why one that does not is
// kept out (a Russian clause, shown to the technician after the character).
struct TCharRule {
  TCharAccept Accept;
  std::function<QString(QChar ch, int caret)> Why;
};
TCharRule PhoneChars();
TCharRule AddressChars();
TCharRule DigitChars();
TCharRule ApnChars();

// Keeps characters `rule` refuses out of the edit (see FilterTypedInput) and
// says at the edit, in a tool tip, which character cannot be typed there and
// why: a key that seems to do nothing leaves the technician guessing.
void InstallKeyFilter(QLineEdit* edit, TCharRule rule);
// `rule`, and no typed or pasted character past `maxLength` characters. It
// limits typing only: a longer text from an image or a file is shown whole
// and can still be shortened (QLineEdit::setMaxLength would cut it).
TCharRule LengthLimited(const QLineEdit* edit, TCharRule rule, int maxLength);
// The tool tip for a refused character.
QString RefusalText(QChar ch, const QString& why);
// Draws the edit's text black or red by `check` on every change of its text.
// Until the text first changes the edit keeps the palette's own colour.
void InstallColouring(QLineEdit* edit, TTextCheck check);
// Both, for the shared phone and address edits.
void SetupPhoneEdit(QLineEdit* edit);
void SetupAddressEdit(QLineEdit* edit);
// Ports: digits only, coloured by PortTextValid.
void SetupPortEdit(QLineEdit* edit);
// The APN, its user and its password: the key filter alone (no colouring).
void SetupApnEdit(QLineEdit* edit);

// Sets an edit's text from the model without its change signals; a coloured
// edit is recoloured when the text really changed, as if it had been typed.
void SetEditText(QLineEdit* edit, const QString& text);
// Recolours a coloured edit from its current text (no-op for other edits).
void RecolourEdit(QLineEdit* edit);

// Puts `page` on a new tab of `tabs` inside a scroll area: the editor panel has
// a fixed size, and a page taller than it scrolls instead of being squeezed.
void AddScrollPage(QTabWidget* tabs, QWidget* page, const QString& title);

// Puts `widgets` into the next free places of `grid`, filling its columns top
// to bottom, `rows` to a column (the grid holds nothing else).
void AddDown(QGridLayout* grid, std::initializer_list<QWidget*> widgets, int rows);

// Tight margins and spacing for a page or group layout, so that a page of
// controls fits the editor panel.
void Compact(QLayout* layout);

// The SIM PIN change: TfrmNewPass owned by `owner`, titled "Новый PIN1", in PIN
// mode (four digits, current entry must equal `pin`). On OK `pin` becomes the
// new entry (Windows-1251) and the result is true; on cancel nothing changes.
bool ChangePin(QWidget* owner, IPrompts& prompts, std::string& pin);

// Holds an edit's validity check and paints its colour; a child of the edit.
class TEditColouring : public QObject {
  Q_OBJECT
 public:
  TEditColouring(QLineEdit* edit, TTextCheck check);
  void Recolour();

 private:
  QLineEdit* FEdit;
  TTextCheck FCheck;
};

// Keeps the mouse wheel from changing a list or spin box the technician is
// not working in: over one without focus the wheel scrolls the page instead.
// A child of the control; MakeSpin, MakeList and SetupSpin install it.
class TWheelGuard : public QObject {
  Q_OBJECT
 public:
  explicit TWheelGuard(QWidget* control);
  bool eventFilter(QObject* watched, QEvent* event) override;
};

// Event filter that applies a TCharRule; a child of the edit.
class TKeyFilter : public QObject {
  Q_OBJECT
 public:
  TKeyFilter(QLineEdit* edit, TCharRule rule);
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* FEdit;
  TCharRule FRule;
};
