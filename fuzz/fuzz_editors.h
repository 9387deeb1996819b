// What the editor harnesses share: the first two input bytes pick an editor
// and one of its variants, the rest is what the editor is fed.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "editors/editor_select.h"
#include "fuzz_fail.h"

// One editor kind and the variants the selection rules give it.
struct TFuzzEditor {
  TEditorKind Kind;
  std::vector<int> Variants;
};

// Every editor with a card, each with every variant ChooseEditor hands out
// (EditorVariants, so the harnesses follow the rules without a copy of them).
// Kinds keep the cards' order, so the first input byte names the same editor
// from run to run.
inline const std::vector<TFuzzEditor>& FuzzEditors() {
  static const std::vector<TFuzzEditor> editors = [] {
    std::vector<TFuzzEditor> found;
    for (const TCardLine& line : ModelCards()) found.push_back({line.Kind, {}});
    for (const TEditorVariant& v : EditorVariants())
      for (TFuzzEditor& e : found)
        if (e.Kind == v.Choice.Kind) e.Variants.push_back(v.Choice.Variant);
    for (const TFuzzEditor& e : found)
      if (e.Variants.empty() || CreateConfigModel(e.Kind) == nullptr)
        FuzzFail("editor without a model or without versions that choose it", EditorName(e.Kind));
    return found;
  }();
  return editors;
}

// The editor and variant the first two bytes name (byte 0: kind, byte 1:
// variant, each taken modulo the choices there are). Consumes them.
inline TEditorChoice PickEditor(const std::uint8_t*& data, std::size_t& size) {
  const auto& editors = FuzzEditors();
  const std::uint8_t kindByte = size > 0 ? data[0] : 0;
  const std::uint8_t variantByte = size > 1 ? data[1] : 0;
  const std::size_t used = std::min<std::size_t>(size, 2);
  data += used;
  size -= used;
  const TFuzzEditor& e = editors[kindByte % editors.size()];
  return {e.Kind, e.Variants[variantByte % e.Variants.size()]};
}

// A new model of that editor, initialised for the variant.
inline std::unique_ptr<IKXConfig> MakeEditor(const TEditorChoice& choice) {
  std::unique_ptr<IKXConfig> model = CreateConfigModel(choice.Kind);
  model->Init(choice.Variant);
  return model;
}

inline std::string EditorLabel(const TEditorChoice& choice) {
  return std::string(EditorName(choice.Kind)) + " variant " + std::to_string(choice.Variant);
}
