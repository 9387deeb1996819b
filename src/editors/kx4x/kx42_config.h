// KX-42 (hardware 9.x, firmware 3.x and 4.x): the configuration model. Data
// and rules; the image and file layouts live in kx42_image.cpp and
// kx42_json.cpp as descriptor tables. Its page is the KX-41's (two loops,
// three servers) with ports, tamper and zone auto-restore; its image and file
// keep numbers the KX-43 way.
#pragma once

#include <cstddef>
#include <string>

#include "editors/kx4x/kx4x_data.h"
#include "editors/model_base.h"

// Exactly the editor's state, one member per control value. Spin values lie
// within their TKX42Config::k…Range (TKX4x::k…Range for the channels), texts
// are Windows-1251. The initialisers are the values after Init.
struct TKX42Data {
  // --- "Общие"
  bool Remote = false;  // chbRemote "Удаленное конфигурирование"
  bool Gprs = false;    // chbGPRS "GPRS"

  // --- "Контроль "
  bool Line1 = true;         // chbShleif1 "Шлейф 1"
  bool Line2 = true;         // chbShleif2 "Шлейф 2"
  bool Tamper = false;       // chbTamper "Тампер"
  bool Power = false;        // chbPower "Питание"
  bool AutoRestore = false;  // chkAutoRestore "Автовосстановление зон"
  int AutoRestoreTime = 10;  // edtAutorestore, kAutoRestoreRange, minutes

  // --- "Голосовой канал", "Телефоны ПЦН", "GPRS" and "IP"
  // Three servers with ports, the third of which cannot be typed.
  TKX4xChannels<3, true> Channels = ChannelsWithoutServers<3>();

  // --- No control of its own
  std::string Pin = "9072";  // FPin; changed through the PIN dialog only

  bool operator==(const TKX42Data&) const = default;
};

// The controls and rows whose visible or enabled state changes, for
// TKX42Config::Visible and Enabled. Controls not named here are always shown
// and enabled.
enum class TKX42Control {
  AutoRestoreRow,   // chkAutoRestore, edtAutorestore, lblAutoRestore (Enabled: the check box)
  AutoRestoreTime,  // edtAutorestore
  GprsSettings,     // spnGprsPeriod, spnGprsTry, edtAPN, edtAPNUser, edtAPNPass,
                    // edtIP1, edtIP2, edtPort1, edtPort2
  Server3,          // edtIP3, edtPort3: shown, never enabled
};

extern const TModelCard kKX42Card;

class TKX42Config : public TModelBase<TKX42Data> {
 public:
  static constexpr std::size_t kImageSize = 154;

  // --- Spin limits (the frame's spin boxes take them; data stays inside).
  // The voice channel's and GPRS block's are TKX4x's.
  static constexpr TSpinRange kAutoRestoreRange{2, 20};  // minutes

  // The variant decides whether the device has zone auto-restore
  // (AutoRestoreOffered()). An image is 154 bytes; without auto-restore the
  // switch reads clear whatever byte 153 holds. A file sets "autorestore"
  // only where the device has auto-restore and files may set it (variant 1).
  TKX42Config();

  // chbGPRSClick and chkAutoRestoreClick change no data: the controls they
  // govern follow Enabled(); the auto-restore time stays.

  // --- What the frame shows, from the variant and the data.
  // Every variant above 0 offers zone auto-restore.
  bool AutoRestoreOffered() const { return Variant() > 0; }
  bool Visible(TKX42Control control) const;
  bool ShowsField(std::string_view key, const void* member) const override;
  bool Enabled(TKX42Control control) const;
};
