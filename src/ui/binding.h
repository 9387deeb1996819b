// The binding table of an editor frame: each entry ties one control to the
// model field it shows. The same table moves values both ways, so a control
// is named once for showing and reading, and a control that is missing from
// the table is something a test can find (every editable child of a frame
// must be in it).
#pragma once

#include <QObject>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "editors/captions.h"
#include "editors/event_codes.h"
#include "editors/field_types.h"
#include "editors/kx_config.h"

class QAbstractButton;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QTableWidget;
class QWidget;
class TEventCodeList;

enum class TBindKind {
  Text,   // QLineEdit  <-> std::string kept in Windows-1251
  Check,  // check box  <-> bool
  Spin,   // QSpinBox   <-> int within the entry's range
  Index,  // QComboBox  <-> item index, -1 for none
  Codes,  // TEventCodeList <-> the rows of an event-code list
  Lines,  // QTableWidget (one column, shown only) <- texts, one a row
};

struct TBindEntry {
  QWidget* Control = nullptr;
  TBindKind Kind = TBindKind::Text;
  // The field, by kind: Text uses Text, Check uses Flag, Spin and Index use
  // Number, Codes uses Codes, Lines uses Lines.
  std::string* Text = nullptr;
  bool* Flag = nullptr;
  int* Number = nullptr;
  TEventCodes* Codes = nullptr;
  std::span<std::string> Lines;
  TSpinRange Range{0, 0};  // Spin only
  // The frame's rule for this control, run after its change reached the model.
  std::function<void()> Rule;
  // The file key of the field and its row, found by Describe; empty and
  // nullptr for a field no file row names or no caption row describes.
  std::string Key;
  const TCaption* Row = nullptr;
};

// Fields are referred to by address: they are members of the model a frame
// owns for its whole life, and loading replaces their values, never their
// storage.
class TBinder : public QObject {
  Q_OBJECT
 public:
  using TRule = std::function<void()>;

  explicit TBinder(QObject* parent) : QObject(parent) {}

  // A text edit. A text the device cannot take as it stands (a character its
  // code page lacks, a NUL) stays in the edit, drawn red with the reason as
  // its tool tip, and does not reach the model: FirstUnwritable names the edit
  // until it is mended, and the frame refuses to write meanwhile.
  void Text(QLineEdit* edit, std::string& field, TRule rule = {});
  void Check(QAbstractButton* box, bool& field, TRule rule = {});
  // Sets the spin box's range. The model follows its text, not its value: an
  // emptied box reads as 0 (clamped) at once, so ToJson never lags behind what
  // the technician sees.
  void Spin(QSpinBox* spin, int& field, TSpinRange range, TRule rule = {});
  void Index(QComboBox* box, int& field, TRule rule = {});
  // The list works on the rows themselves; `rule` runs after a code edit.
  void Codes(TEventCodeList* list, TEventCodes& rows, TRule rule = {});
  // Texts the technician sees but does not type (Windows-1251), one a row;
  // the table gets as many rows as there are texts. Rules change them.
  void Lines(QTableWidget* table, std::span<std::string> lines);

  // Finds each entry's file key through `model` (the member it binds is the
  // member a file row names) and its row, and gives the control, and the
  // labels that name it, the row's help as a tool tip (TFieldHelp, with the
  // bounds and the value a new configuration of `variant` has).
  void Describe(const IKXConfig& model, int variant);
  // The help a control was given (its tool tip while nothing else is shown
  // there); empty for a control without one.
  static QString HelpOf(const QWidget* control);

  // Lets go of the fields of event-code lists (their models hold the rows by
  // address): called before the fields die, while the lists live on.
  void DetachLists();

  // Every control from its field, without change signals and without rules.
  // A coloured edit is recoloured when its text really changed.
  void Show() const;

  const std::vector<TBindEntry>& Entries() const { return FEntries; }
  // The first text edit whose text the model did not take, or nullptr.
  const QLineEdit* FirstUnwritable() const;
  // The entry of `control`, or nullptr.
  const TBindEntry* Find(const QWidget* control) const;
  // One control from its field, as Show does for all: for a change that
  // touches one field only (a key stored or deleted).
  void ShowControl(const QWidget* control) const;

 private:
  TBindEntry& Add(QWidget* control, TBindKind kind, TRule rule);
  static void ShowEntry(const TBindEntry& e);
  static void ReadEntry(const TBindEntry& e);

  std::vector<TBindEntry> FEntries;
};
