// The frame registry: the one place that maps an editor kind to the
// constructor of its frame. Adding an editor adds its line here (and its card
// line in editors/model_cards.cpp).
#pragma once

#include "editors/editor_select.h"

class IPrompts;
class QWidget;
class TEditorFrame;

// A new frame of that kind owned by `owner`, not yet initialised (call
// Init(variant)); nullptr for None and for kinds without a frame yet.
// `prompts` shows the frame's own dialogs (the PIN dialog).
TEditorFrame* CreateEditorFrame(TEditorKind kind, QWidget* owner, IPrompts& prompts);
// The user guide's page about the kind's frames ("kx4x.md"); nullptr for None.
const char* GuidePage(TEditorKind kind);
