#include "ui/editor_frame.h"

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
  return Config().ToDevice();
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

void TModelFrame::KeyEvent(const std::string& notification) {
  Config().KeyEvent(notification);
  ShowModel();
}
