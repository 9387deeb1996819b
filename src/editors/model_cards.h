// Every editor's card, in one list: the one place that names every model.
// Selection, the demo device, the fuzz harnesses, the benchmarks and the
// shared model tests walk it; adding an editor adds its kind and its line.
#pragma once

#include <span>

#include "editors/model_card.h"

enum class TEditorKind { None, KX21, KX22, KX41, KX42, KX43, KX44, KX81, KX82 };

struct TCardLine {
  TEditorKind Kind;
  const TModelCard* Card;
};

// In kind order.
std::span<const TCardLine> ModelCards();

// The card of that kind; nullptr for None.
const TModelCard* CardOf(TEditorKind kind);
