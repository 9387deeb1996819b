/*
 * One constant table ties each editor kind to a function that builds its frame and to a guide
 * page; both lookups scan it from the top and the first match wins.
 */
#include "registry/frame_registry.h"

#include <array>

#include "frames/kx2x/kx21_frame.h"
#include "frames/kx2x/kx22_frame.h"
#include "frames/kx4x/kx41_frame.h"
#include "frames/kx4x/kx42_frame.h"
#include "frames/kx4x/kx43_frame.h"
#include "frames/kx8x/kx81_frame.h"
#include "ui/editor_frame.h"

namespace {

using TMakeFrame = TEditorFrame* (*)(QWidget* owner, IPrompts& prompts);

// A constructor's address can't be taken, so each instantiation wraps one in a plain function that
// fits TMakeFrame.
template <class TFrame>
TEditorFrame* Make(QWidget* owner, IPrompts& prompts) {
  auto* frame = new TFrame(owner, prompts);
  KeepReadingOrder(*frame);
  return frame;
}

// A frame kind, its constructor and the guide's page about its family.
struct TFrameEntry {
  TEditorKind Kind;
  TMakeFrame Make;
  // Points to a string literal, so callers may keep the pointer and must not free it.
  const char* Guide;
};

constexpr TFrameEntry kFrames[] = {
    {TEditorKind::KX21, &Make<TfrmKX21>, "kx2x.md"},
    {TEditorKind::KX22, &Make<TfrmKX22>, "kx2x.md"},
    {TEditorKind::KX41, &Make<TfrmKX41>, "kx4x.md"},
    {TEditorKind::KX42, &Make<TfrmKX42>, "kx4x.md"},
    {TEditorKind::KX43, &Make<TfrmKX43>, "kx4x.md"},
    {TEditorKind::KX44, &Make<TfrmKX44>, "kx4x.md"},
    {TEditorKind::KX81, &Make<TfrmKX81>, "kx8x.md"},
    {TEditorKind::KX82, &Make<TfrmKX82>, "kx8x.md"},
};

}  // namespace

TEditorFrame* CreateEditorFrame(TEditorKind kind, QWidget* owner, IPrompts& prompts) {
  for (const TFrameEntry& e : kFrames)
    if (e.Kind == kind) return e.Make(owner, prompts);
  return nullptr;
}

const char* GuidePage(TEditorKind kind) {
  // KX42 matches the fourth row and yields "kx4x.md".
  for (const TFrameEntry& e : kFrames)
    if (e.Kind == kind) return e.Guide;
  return nullptr;
}
