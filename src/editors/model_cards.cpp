/*
 * Holds the constant table that pairs editor kinds with their cards. One function hands out the
 * whole table as a span, the other searches it by kind.
 */
#include "editors/model_cards.h"

#include "editors/kx2x/kx21_config.h"
#include "editors/kx2x/kx22_config.h"
#include "editors/kx4x/kx41_config.h"
#include "editors/kx4x/kx42_config.h"
#include "editors/kx4x/kx43_config.h"
#include "editors/kx8x/kx81_config.h"

namespace {

// One line per editor, in kind order.
// clang-format off
const TCardLine kCards[] = {
    {TEditorKind::KX21, &kKX21Card},
    {TEditorKind::KX22, &kKX22Card},
    {TEditorKind::KX41, &kKX41Card},
    {TEditorKind::KX42, &kKX42Card},
    {TEditorKind::KX43, &kKX43Card},
    {TEditorKind::KX44, &kKX44Card},
    {TEditorKind::KX81, &kKX81Card},
    {TEditorKind::KX82, &kKX82Card},
};
// clang-format on

}  // namespace

std::span<const TCardLine> ModelCards() {
  return kCards;
}

// Searches by Kind instead of indexing with it, so None, which has no line, ends in nullptr.
const TModelCard* CardOf(TEditorKind kind) {
  for (const TCardLine& line : kCards)
    if (line.Kind == kind) return line.Card;
  return nullptr;
}
