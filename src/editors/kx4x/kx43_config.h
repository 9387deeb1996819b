// KX-43 (hardware 9.x other than 9.10, firmware 5.x) and its hardware 9.10
// flavour, the KX-44: the configuration model. Data and rules; the image and
// file layouts live in kx43_image.cpp and kx43_json.cpp as descriptor tables.
//
// The KX-44 is this class with another row of flavour data (TKX43FlavourRow):
// which variants show which rows, which variants carry the voice byte, and
// the voice group and internet controls it never lets the technician use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "editors/kx4x/kx4x_data.h"
#include "editors/model_base.h"

enum class TKX43Flavour {
  KX43,  // TfrmKX43: firmware 5.x on hardware other than 9.10
  KX44,  // TfrmKX44: hardware 9.10
};

// Exactly the editor's state, one member per control value. Spin values lie
// within their TKX43Config::k…Range (TKX4x::k…Range for the channels), texts
// are Windows-1251. The initialisers are the values after Init, except Voice,
// which Init sets by flavour and variant (VoiceClick), and what the variant's
// image has no bytes for, which Init sets as reading that image does.
struct TKX43Data {
  // --- "Общие"
  bool Remote = false;  // chbRemote "Удаленное конфигурирование"
  bool Gprs = false;    // chbGPRS "GPRS"
  bool Voice = true;    // chbVoice "Voice"

  // --- "Опции"; each switch with its spin box (a switchable count)
  bool AutoRestore = false;  // chkAutoRestore "Автовосстановление зон"
  int AutoRestoreTime = 4;   // edtAutorestore, kAutoRestoreRange, minutes
  bool HideOut = false;      // chkHideOut "Скрытый выносной инд."
  int HideOutTime = 300;     // edtHideOut, kHideOutRange, seconds
  bool DscAddress = false;   // chbDscAddress "DSC supervision, клав-ра"
  int DscAddressValue = 1;   // edtDscAddress, kDscAddressRange
  int OpenDoorGroup1 = 1;    // edtOpenDoorGroup1, kOpenDoorGroupRange
  int OpenDoorGroup2 = 1;    // edtOpenDoorGroup2, kOpenDoorGroupRange

  // --- "Контроль "
  bool Line1 = true;    // chbShleif1 "Шлейф"
  bool Tamper = false;  // chbTamper "Тампер"
  bool Power = false;   // chbPower "Питание"

  // --- "Голосовой канал", "Телефоны ПЦН", "GPRS" and "IP"
  // Two servers with ports.
  TKX4xChannels<2, true> Channels = ChannelsWithoutServers<2>();

  // --- "GPRS": the KX-43's own
  bool GprsPublicTCP = false;           // chkGprsPublicTCP "Интернет"
  std::string GprsObjectId = "123456";  // edtGprsObjectId; at most kObjectIdMaxLength

  // --- No control of its own
  std::string Pin = "9072";  // FPin; changed through the PIN dialog only

  bool operator==(const TKX43Data&) const = default;
};

// The controls and rows whose visible or enabled state changes, for
// TKX43Config::Visible and Enabled. Controls not named here are always shown
// and enabled.
enum class TKX43Control {
  Voice,       // chbVoice
  VoiceGroup,  // group boxes "Голосовой канал" and "Телефоны ПЦН", their labels
  VoiceSettings,    // spnPeriod, spnTry, edtPhone1 … edtPhone4
  VUserE000,        // chbVUser, chbE000
  AutoRestoreRow,   // chkAutoRestore, lblAutoRestore (Enabled: the check box)
  AutoRestoreTime,  // edtAutorestore
  HideOutRow,       // chkHideOut, lblHideOutSec
  HideOutTime,      // edtHideOut
  DscRow,           // chbDscAddress
  DscAddressValue,  // edtDscAddress
  OpenDoorRows,     // lblOpenDoorGroup1/2, edtOpenDoorGroup1/2
  GprsSettings,     // spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser, edtAPNPass,
                    // edtIP1, edtIP2, edtPort1, edtPort2
  Internet,         // chkGprsPublicTCP
  ObjectId,         // label "Объект", edtGprsObjectId
};

// What a flavour shows per variant. Masks hold one bit per variant (0 to 31,
// VariantBit); a variant above 31 is in no mask.
struct TKX43FlavourRow {
  std::uint32_t ShortImage;    // 170-byte image (nothing from byte 170 on)
  std::uint32_t VoiceByte;     // 192-byte image, "Voice" at byte 190
  std::uint32_t DscRow;        // chbDscAddress, edtDscAddress shown
  std::uint32_t OpenDoorRows;  // the two entry-zone rows shown
  std::uint32_t HideOutRow;    // hide-out row shown
  std::uint32_t VoiceBox;      // chbVoice shown
  std::uint32_t VoiceForced;   // chbVoice kept ticked by VoiceClick
  std::uint32_t BasicOptions;  // chbVUser, chbE000 and the auto-restore row shown
  bool VoiceAtInit;            // chbVoice after Init, before VoiceClick
  bool VoiceEditable;          // chbVoice and the voice group boxes enabled
  bool InternetShown;          // label "Объект", chkGprsPublicTCP, edtGprsObjectId
};

extern const TModelCard kKX43Card;
extern const TModelCard kKX44Card;

class TKX43Config : public TModelBase<TKX43Data> {
 public:
  static constexpr std::size_t kShortImageSize = 170;
  static constexpr std::size_t kImageSize = 190;
  static constexpr std::size_t kVoiceImageSize = 192;

  // --- Spin limits (the frame's spin boxes take them; data stays inside).
  // The voice channel's and GPRS block's are TKX4x's.
  static constexpr TSpinRange kAutoRestoreRange{2, 20};  // minutes
  static constexpr TSpinRange kHideOutRange{30, 600};    // seconds
  static constexpr TSpinRange kDscAddressRange{1, 8};
  static constexpr TSpinRange kOpenDoorGroupRange{0, 64};

  // Values the rules set.
  static constexpr int kHideOutReset = 300;   // chkHideOutClick, either way
  static constexpr int kDscAddressReset = 4;  // chbDscAddressClick, either way
  // edtGprsObjectId keeps at most this many characters (GprsObjectIdChange).
  static constexpr std::size_t kObjectIdMaxLength = 6;

  // Init gives the defaults (TKX43Data{}) with "Voice" by flavour, what the
  // variant's image lacks as reading it sets it, then VoiceClick(). An image
  // of the variant's length (ImageSize()) and a file are followed by
  // GprsObjectIdChange() and VoiceClick().
  explicit TKX43Config(TKX43Flavour flavour = TKX43Flavour::KX43);

  TKX43Flavour Flavour() const { return FFlavour; }
  const TKX43FlavourRow& FlavourRow() const;
  // 170, 190 or 192 for the flavour and variant.
  std::size_t ImageSize() const;

  // --- Rules that change data. The frame runs each after its control's
  // change reached the data, then shows the data again.

  // chbGPRSClick, chkGprsPublicTCPClick and chkAutoRestoreClick change no
  // data: GPRS settings, the internet switch, the object number and the
  // auto-restore time follow Enabled().
  // chbVoiceClick: in the variants where the voice channel is forced on,
  // "Voice" is ticked again.
  void VoiceClick();
  // chkHideOutClick: the time goes back to kHideOutReset, ticked or cleared.
  void HideOutClick();
  // chbDscAddressClick: the address goes back to kDscAddressReset, either way.
  void DscAddressClick();
  // edtGprsObjectIdChange: a longer text is cut to kObjectIdMaxLength.
  void GprsObjectIdChange();

  // --- What the frame shows, from the flavour, the variant and the data.
  bool Visible(TKX43Control control) const;
  bool ShowsField(std::string_view key, const void* member) const override;
  bool Enabled(TKX43Control control) const;

 protected:
  TKX43Data Defaults() const override;
  void AfterInit() override;
  void AfterImage() override;

 private:
  bool In(std::uint32_t mask) const;

  TKX43Flavour FFlavour;
};
