#include "ui/editor_frame.h"

TModelFrame::TModelFrame(QWidget* owner, IPrompts& prompts)
    : TEditorFrame(owner), FPrompts(prompts), FBinder(this) {}

void TModelFrame::Init(int variant) {
  Config().Init(variant);
  FBinder.Show();
  InitControls(variant);
}

void TModelFrame::FromDevice(const std::string& image) {
  Config().FromDevice(image);
  FBinder.Show();
  ModelLoaded();
}

std::string TModelFrame::ToDevice() {
  return Config().ToDevice();
}

bool TModelFrame::FromJson(const std::string& text) {
  const bool ok = Config().FromJson(text);
  FJsonError = ok ? std::string() : Config().JsonError();
  FBinder.Show();
  ModelLoaded();
  return ok;
}

std::string TModelFrame::ToJson() {
  return Config().ToJson();
}

void TModelFrame::KeyEvent(const std::string& notification) {
  Config().KeyEvent(notification);
  FBinder.Show();
}
