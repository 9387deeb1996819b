// How a layout table row names the member of a model's data it binds.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>

#include "editors/event_codes.h"
#include "editors/field_types.h"

// F, called on a Data, gives exactly a Member& (either may be const).
template <class F, class Data, class Member>
concept CGivesMember = std::same_as<std::invoke_result_t<F, Data&>, Member&>;

// A captureless lambda giving the T of a D, for a D and for a const D.
template <class F, class D, class T>
concept CMemberRef =
    std::default_initializable<F> && CGivesMember<F, D, T> && CGivesMember<F, const D, const T>;

// A handle on one member of the data `D`: `Get` for rendering (images, files),
// `Mut` for filling. Made from a captureless generic lambda, so one expression
// serves both, and any member path works (`Phone[2]`, `Zones[1].Type`). The
// lambda is called through two plain functions rather than converted to them:
// clang cannot deduce that conversion for the const one.
template <class D, class T>
struct TRef {
  T& (*Mut)(D&) = nullptr;
  const T& (*Get)(const D&) = nullptr;

  constexpr TRef() = default;
  template <CMemberRef<D, T> F>
  constexpr TRef(F)
      : Mut([](D& d) -> T& { return F{}(d); }),
        Get([](const D& d) -> const T& { return F{}(d); }) {}
};

// KX_REF(Phone[0]) is the handle on `data.Phone[0]`.
#define KX_REF(member)   \
  [](auto& d) -> auto& { \
    return d.member;     \
  }

// A server as one file text "address:port" and two edits.
template <class D>
struct TAddressRef {
  TRef<D, std::string> Addr{};
  TRef<D, std::string> Port{};
};

// One selection among several kept together as a record (a zone's type,
// wiring, ...): its member, how many items its list has, and its member name
// in a file's record object. A write-only column is written but never read:
// its list is always disabled, so it keeps its default.
template <class D>
struct TIndexColumn {
  TRef<D, int> Ref{};
  int Count = 0;
  const char* Key = "";
  bool WriteOnly = false;
};

// The columns of one record, in the order of its bytes and of its file
// members; no columns for a record that is kept empty (a file's null).
template <class D>
using TIndexRecord = std::span<const TIndexColumn<D>>;

// How a selection travels as a code byte. Devices number their entries in
// their own way (gaps, several codes for one entry), so both directions are
// tables: Codes[entry] is written for an entry and None for no selection; a
// code read selects Entries[code], and a code past Entries, or an Entries
// value of -1, selects nothing.
struct TCodeTable {
  std::span<const int> Codes;
  std::span<const int> Entries;
  int None = 0;
};

// What a row binds: the slot its kind uses (a text kind uses Text, a count
// kind Number and Range, the APN kind Apn with Flag as its guard, the array
// kinds Texts, Flags, Numbers or Addresses, the event-code kinds Codes and
// Row, a coded selection Number and Table, records of selections Columns or
// Records). Fallback is the value a kind substitutes for one it cannot use
// (the port of a text that is no number).
template <class D>
struct TBinding {
  TRef<D, std::string> Text{};
  TRef<D, int> Number{};
  TRef<D, bool> Flag{};
  TRef<D, TApnTriple> Apn{};
  std::span<const TRef<D, std::string>> Texts{};
  std::span<const TRef<D, bool>> Flags{};
  TSpinRange Range{0, 0};
  TRef<D, TEventCodes> Codes{};
  std::size_t Row = 0;
  std::span<const TRef<D, int>> Numbers{};
  std::span<const TAddressRef<D>> Addresses{};
  const TCodeTable* Table = nullptr;
  int Fallback = 0;
  std::span<const TIndexColumn<D>> Columns{};  // one record of selections
  std::span<const TIndexRecord<D>> Records{};  // an array of such records
};

// Rows that only some editor variants carry name them in a mask (variants are
// 0 to 31); the rest apply to every variant.
inline constexpr std::uint32_t kAllVariants = 0xFFFFFFFFu;
constexpr std::uint32_t VariantBit(int variant) {
  return std::uint32_t{1} << variant;
}
constexpr bool InVariant(std::uint32_t mask, int variant) {
  return variant >= 0 && variant < 32 && (mask & VariantBit(variant)) != 0;
}

// Variants `first` to `last`, both included, as a mask.
constexpr std::uint32_t VariantRange(int first, int last) {
  std::uint32_t mask = 0;
  for (int v = first; v <= last; ++v) mask |= VariantBit(v);
  return mask;
}

// Runs of layout rows one after another, as one table: editors that share
// the start of an image or a file join the shared runs with their own.
template <class T, std::size_t... N>
constexpr std::array<T, (N + ...)> JoinRows(const std::array<T, N>&... runs) {
  std::array<T, (N + ...)> rows{};
  auto next = rows.begin();
  ((next = std::copy(runs.begin(), runs.end(), next)), ...);
  return rows;
}
