// The editor interface, written once for every configuration model: the
// card says which layout variants an editor variant uses, the model gives
// its two layouts, its defaults and the rules that run after a load.
#pragma once

#include <string>
#include <string_view>

#include "editors/captions.h"
#include "editors/image_layout.h"
#include "editors/json_layout.h"
#include "editors/kx_config.h"
#include "editors/model_card.h"

template <class D>
class TModelBase : public IKXConfig {
 public:
  // Defaults, then whatever the variant's image has no bytes for as reading
  // such an image sets it, then the model's rules.
  void Init(int variant) final {
    FVariant = variant;
    FLayouts = FCard->Layouts(variant);
    FData = Defaults();
    FJsonError.clear();
    ImageLayout().ClearAbsent(FData, FLayouts.Image);
    AfterInit();
  }
  // Throws TImageTooShort or TImageChecksum with the data unchanged.
  void FromDevice(const std::string& image) final {
    ImageLayout().Read(image, FData, FLayouts.Image);
    AfterImage();
  }
  // Throws TFieldTooLong (or TFieldOutOfRange) for a value that does not fit.
  // (or TFieldNotChosen, naming the field by its caption).
  std::string ToDevice() final {
    try {
      return ImageLayout().Write(FData, FLayouts.Image);
    } catch (const TFieldNotChosen& e) {
      if (FCard->Captions == nullptr) throw;
      const TCaptionTable& table = FCard->Captions();
      const TCaption* caption = FindCaption(table, e.Key());
      if (caption == nullptr) throw;
      throw TFieldNotChosen(e.Key(), FullCaption(table, *caption));
    }
  }
  // False with the data unchanged and JsonError() saying why.
  bool FromJson(const std::string& text) final {
    if (!FileLayout().Read(text, FData, FJsonError, FLayouts.File)) return false;
    AfterFile();
    return true;
  }
  std::string JsonError() const final { return FJsonError; }
  std::string ToJson() final { return FileLayout().Write(FData, FLayouts.File); }
  std::string SheetJson() final {
    return FileLayout().SheetObject(FData, FLayouts.File).dump(2, ' ', true);
  }
  const TShownForm* FormOf(std::string_view key) const final {
    const auto* field = FileLayout().Find(key);
    return field != nullptr ? field->Form : nullptr;
  }
  // An event-code row is shown as the list shows it; any other field as the
  // model's own rules say.
  bool Shows(std::string_view key) const final {
    if constexpr (requires(const D& d) { EventRowShown(d.Codes, 0); }) {
      if (const auto row = EventRowOf(key)) return EventRowShown(FData.Codes, *row);
    }
    // A field is shown while the model shows each member its key names (a
    // switchable count is a switch and a number).
    bool named = false;
    for (const TFieldFacts& f : FileLayout().Values(FData, -1)) {
      if (f.Key != key) continue;
      named = true;
      if (!ShowsField(key, f.Member)) return false;
    }
    return named || ShowsField(key, nullptr);
  }
  // The list entries of a member whose entries the model picks.
  std::span<const char* const> ItemsOf(std::string_view key) const final {
    for (const TFieldFacts& f : FileLayout().Values(FData, -1))
      if (f.Key == key)
        if (const auto items = ItemsOfMember(f.Member); !items.empty()) return items;
    return {};
  }

  std::vector<TFieldFacts> Fields() const final {
    return FileLayout().Values(FData, FLayouts.File);
  }
  std::optional<TFieldFacts> FieldOf(const void* member) const final {
    for (TFieldFacts& f : FileLayout().Values(FData, -1))
      if (f.Member == member) return std::move(f);
    return std::nullopt;
  }
  const TModelCard* ModelCard() const final { return FCard; }

  // The image layout for a layout variant, and the file layout.
  using TImageLayoutOf = const TImageLayout<D>& (*)(int layoutVariant);
  using TFileLayoutOf = const TJsonLayout<D>& (*)();

  D& Data() { return FData; }
  const D& Data() const { return FData; }
  int Variant() const { return FVariant; }
  const TModelCard& Card() const { return *FCard; }

 protected:
  TModelBase(const TModelCard& card, TImageLayoutOf image, TFileLayoutOf file)
      : FCard(&card), FImage(image), FFile(file) {}

  const TLayoutVariants& Layouts() const { return FLayouts; }
  // The rules of a model read and change its data in place.
  D FData;
  const TImageLayout<D>& ImageLayout() const { return FImage(FLayouts.Image); }
  const TJsonLayout<D>& FileLayout() const { return FFile(); }
  // The data after Init, before the layouts and rules touch it.
  virtual D Defaults() const { return D{}; }
  // The rules as the frame's handlers run them on freshly shown controls.
  virtual void AfterInit() {}
  virtual void AfterImage() {}
  // Unless a model says otherwise, what runs after an image.
  virtual void AfterFile() { AfterImage(); }
  // Whether the pages show `member` of the field of `key` now
  // (IKXConfig::Shows); `member` is nullptr for a key no file row names. A
  // model's rules name members, never keys: a key is written in its row and
  // its layout entry only.
  virtual bool ShowsField(std::string_view key, const void* member) const {
    (void)key;
    (void)member;
    return true;
  }
  // The entries of a list member whose entries the model picks (they differ
  // between flavours); empty where the catalogue has them.
  virtual std::span<const char* const> ItemsOfMember(const void* member) const {
    (void)member;
    return {};
  }

 private:
  const TModelCard* FCard;
  TImageLayoutOf FImage;
  TFileLayoutOf FFile;
  int FVariant = 0;
  TLayoutVariants FLayouts;
  std::string FJsonError;
};
