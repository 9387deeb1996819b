#include "ui/editor_frame.h"

#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <stdexcept>

TModelFrame::TModelFrame(QWidget* owner, IPrompts& prompts)
    : TEditorFrame(owner), FPrompts(prompts), FBinder(this) {}

TModelFrame::~TModelFrame() {
  FBinder.DetachLists();
}

void TModelFrame::Init(int variant) {
  Config().Init(variant);
  ShowModel();
  InitControls(variant);
}

void TModelFrame::FromDevice(const std::string& image) {
  Config().FromDevice(image);
  ShowModel();
  ModelLoaded();
}

void TModelFrame::ShowModel() {
  PrepareControls();
  FBinder.Show();
}

std::string TModelFrame::ToDevice() {
  TakePendingEdit();
  // A text the model did not take would be written as it was before: the
  // write is refused, naming the field.
  if (const QLineEdit* edit = FBinder.FirstUnwritable())
    throw std::runtime_error("Поле «" + FieldCaption(*edit).toStdString() +
                             "»: " + edit->toolTip().toStdString() + " Конфигурация не записана.");
  return Config().ToDevice();
}

QString TModelFrame::FieldCaption(const QWidget& control) const {
  for (const QLabel* label : findChildren<QLabel*>())
    if (label->buddy() == &control)
      return label->text().remove('&').remove(QRegularExpression(":\\s*$"));
  if (!control.accessibleName().isEmpty()) return control.accessibleName();
  return control.objectName();
}

bool TModelFrame::FromJson(const std::string& text) {
  const bool ok = Config().FromJson(text);
  FJsonError = ok ? std::string() : Config().JsonError();
  ShowModel();
  ModelLoaded();
  return ok;
}

std::string TModelFrame::ToJson() {
  TakePendingEdit();
  return Config().ToJson();
}

std::string TModelFrame::SheetJson() {
  TakePendingEdit();
  return Config().SheetJson();
}

// The model answers; Config() is not const only because loading goes
// through it.
bool TModelFrame::Shows(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().Shows(key);
}

std::span<const char* const> TModelFrame::ItemsOf(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().ItemsOf(key);
}

const TShownForm* TModelFrame::FormOf(std::string_view key) const {
  return const_cast<TModelFrame*>(this)->Config().FormOf(key);
}
