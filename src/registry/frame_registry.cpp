#include "registry/frame_registry.h"

#include <array>
#include <utility>

#include "frames/kx2x/kx21_frame.h"
#include "frames/kx2x/kx22_frame.h"
#include "frames/kx4x/kx41_frame.h"
#include "frames/kx4x/kx42_frame.h"
#include "frames/kx4x/kx43_frame.h"
#include "frames/kx8x/kx81_frame.h"
#include "ui/editor_frame.h"

namespace {

using TMakeFrame = TEditorFrame* (*)(QWidget* owner, IPrompts& prompts);

template <class TFrame>
TEditorFrame* Make(QWidget* owner, IPrompts& prompts) {
  auto* frame = new TFrame(owner, prompts);
  KeepReadingOrder(*frame);
  return frame;
}

constexpr std::pair<TEditorKind, TMakeFrame> kFrames[] = {
    {TEditorKind::KX21, &Make<TfrmKX21>},
    {TEditorKind::KX22, &Make<TfrmKX22>},
    {TEditorKind::KX41, &Make<TfrmKX41>},
    {TEditorKind::KX42, &Make<TfrmKX42>},
    {TEditorKind::KX43, &Make<TfrmKX43>},
    {TEditorKind::KX44, &Make<TfrmKX44>},
    {TEditorKind::KX81, &Make<TfrmKX81>},
    {TEditorKind::KX82, &Make<TfrmKX82>},
};

}  // namespace

TEditorFrame* CreateEditorFrame(TEditorKind kind, QWidget* owner, IPrompts& prompts) {
  for (const auto& [k, make] : kFrames)
    if (k == kind) return make(owner, prompts);
  return nullptr;
}
