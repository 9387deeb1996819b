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
class QWidget;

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
  // PrepareControls, then every control from the model.
  void ShowModel();
  IPrompts& Prompts() { return FPrompts; }

 private:
  IPrompts& FPrompts;
  TBinder FBinder;
  std::string FJsonError;
};
