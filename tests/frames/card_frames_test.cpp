// What every frame promises alike, over every card: the registry makes a
// frame for each card, and in every variant any card hands out each editable
// control is in the frame's binding table and each entry moves values both
// ways.
#include <gtest/gtest.h>

#include <QWidget>
#include <algorithm>
#include <string>
#include <vector>

#include "binding_check.h"
#include "editors/editor_select.h"
#include "registry/frame_registry.h"
#include "scripted_prompts.h"
#include "ui/editor_frame.h"

namespace {

// Every variant that some card hands out: a frame copes with whichever Init
// gives it, its own or a twin's.
std::vector<int> AllVariants() {
  std::vector<int> variants;
  for (const TEditorVariant& v : EditorVariants())
    if (std::find(variants.begin(), variants.end(), v.Choice.Variant) == variants.end())
      variants.push_back(v.Choice.Variant);
  std::sort(variants.begin(), variants.end());
  return variants;
}

TEST(CardFrames, BindingTableOfEveryFrameInEveryVariant) {
  TScriptedPrompts prompts;
  for (const TCardLine& line : ModelCards()) {
    for (const int variant : AllVariants()) {
      SCOPED_TRACE(std::string(line.Card->Name) + " variant " + std::to_string(variant));
      QWidget owner;
      auto* frame = qobject_cast<TModelFrame*>(CreateEditorFrame(line.Kind, &owner, prompts));
      ASSERT_NE(frame, nullptr) << "no frame for the card";
      EXPECT_EQ(frame->parent(), &owner);
      frame->Init(variant);
      binding_check::ExpectEveryEditableControlBound(*frame, frame->Binding());
      binding_check::ExpectEntriesRoundTrip(frame->Binding());
    }
  }
}

}  // namespace
