// Bases of the Qt editor frames. The main window knows a frame only as a
// TEditorFrame: a widget for its editor panel that is also the editor's
// IKXConfig. It knows no model and no concrete frame; the frame registry
// makes frames by editor kind.
#pragma once

#include <QFrame>
#include <string>

#include "editors/kx_config.h"
#include "ui/binding.h"

class IPrompts;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QWidget;

// The widgets of one labelled field: the label with its caption (the
// control's buddy), the control, and the label of its unit (nullptr where the
// field has none).
template <class W>
struct TFieldWidgets {
  QLabel* Label = nullptr;
  W* Control = nullptr;
  QLabel* Unit = nullptr;
};

class QGridLayout;

// Puts a labelled field into row `row` of `grid` from column `column`: its
// label, its control, then its unit where it has one. A row below the last
// (`row` -1) for a form of one field a row.
void PlaceField(QGridLayout* grid, int row, int column, QWidget* label, QWidget* control,
                QWidget* unit);
// The same for a field made from its row; gives its control.
template <class W>
W* PlaceField(QGridLayout* grid, int row, int column, const TFieldWidgets<W>& field) {
  PlaceField(grid, row, column, field.Label, field.Control, field.Unit);
  return field.Control;
}

// Keeps the Tab key going through each page of `frame`'s page controls in
// reading order: top to bottom, and left to right along a row (controls whose
// heights overlap share a row), whatever order the controls were made in. The
// order is made again when a page is shown or its layout changes, since rules
// show and hide rows. The frame registry calls it for every frame it makes.
void KeepReadingOrder(QWidget& frame);

class TEditorFrame : public QFrame, public IKXConfig {
  Q_OBJECT
 public:
  using QFrame::QFrame;
  // A key presented at the device: its six bytes as 12 upper-case
  // hexadecimal digits. Only a frame that stores keys asks the technician
  // about it; the others let it go.
  virtual void KeyEvent(const std::string& /*key*/) {}
  // The anchor of the guide's section about the page shown (GuideAnchor of
  // its tab's title); empty for a frame without pages.
  QString GuideSection() const;
};

// A frame over a configuration model: its code is its layout, its binding
// table (Binder()) and its rules. Every IKXConfig operation goes to the model,
// and whatever the model loaded is shown in the controls through the table.
class TModelFrame : public TEditorFrame {
  Q_OBJECT
 public:
  // `prompts` shows the frame's own dialogs.
  TModelFrame(QWidget* owner, IPrompts& prompts);
  // A frame's model dies before the frame's controls; nothing may reach it
  // from them afterwards (an open code list commits when it loses focus).
  ~TModelFrame() override;

  void Init(int variant) override;
  // A model that refuses the image throws, and nothing is shown then.
  void FromDevice(const std::string& image) override;
  std::string ToDevice() override;
  // After a failure the model may hold part of the text or its previous state;
  // either way the controls show what it holds.
  bool FromJson(const std::string& text) override;
  std::string JsonError() const override { return FJsonError; }
  std::string ToJson() override;
  std::string SheetJson() override;
  bool Shows(std::string_view key) const override;
  std::span<const char* const> ItemsOf(std::string_view key) const override;
  const TShownForm* FormOf(std::string_view key) const override;
  std::vector<TFieldFacts> Fields() const override;
  std::optional<TFieldFacts> FieldOf(const void* member) const override;
  const TModelCard* ModelCard() const override;

  // The binding table, for tests that check it.
  const TBinder& Binding() const { return FBinder; }
  // The caption the technician knows a control by: its label's text, else
  // its accessible name, else its object name.
  QString FieldCaption(const QWidget& control) const;

 protected:
  // The model the frame owns; it lives as long as the frame.
  virtual IKXConfig& Config() = 0;
  // Before the controls show the model: what they offer (list contents) as
  // the model's state wants it.
  virtual void PrepareControls() {}
  // Before ToDevice and ToJson: an in-place edit still open that counts.
  virtual void TakePendingEdit() {}
  // After Init showed the defaults: what the variant changes in the controls.
  virtual void InitControls(int /*variant*/) {}
  // After a load (image, file) was shown: rules that follow the data,
  // such as which controls are open.
  virtual void ModelLoaded() {}

  TBinder& Binder() { return FBinder; }

  // Controls made from the row of the member they show, and bound to it at
  // once: the file row that names the member gives the key and the range,
  // the catalogue's row of that key the caption, unit and list entries, so a
  // frame names neither key nor caption. `name` is the control's object
  // name; its label is "lbl" and the name past its three-letter prefix
  // ("spnPeriod" gives "lblPeriod"), the unit's label that and "Unit". A
  // member no row describes is a programming error (std::logic_error).
  QCheckBox* FieldCheck(QWidget* parent, const char* name, bool& member, TBinder::TRule rule = {});
  TFieldWidgets<QSpinBox> FieldSpin(QWidget* parent, const char* name, int& member,
                                    TBinder::TRule rule = {});
  TFieldWidgets<QLineEdit> FieldEdit(QWidget* parent, const char* name, std::string& member,
                                     TBinder::TRule rule = {});
  TFieldWidgets<QComboBox> FieldList(QWidget* parent, const char* name, int& member,
                                     TBinder::TRule rule = {});
  // The spin box alone, for a count its switch captions (the check box of
  // the same row beside it).
  QSpinBox* FieldSpinBox(QWidget* parent, const char* name, int& member, TBinder::TRule rule = {});
  // The list alone, for a grid that captions its cells by column and row.
  QComboBox* FieldListBox(QWidget* parent, const char* name, int& member, TBinder::TRule rule = {});
  // The row of `member`, and its file facts; throws as the controls above.
  const TCaption& RowOf(const void* member);
  TFieldFacts FactsOf(const void* member);

  // PrepareControls, then every control from the model.
  void ShowModel();
  IPrompts& Prompts() { return FPrompts; }

 private:
  IPrompts& FPrompts;
  TBinder FBinder;
  std::string FJsonError;
};
