// KX-81 (hardware 7.x) and its firmware 1.4 flavour (TfrmKX82): the
// configuration model. Data and rules; the image and file layouts live in
// kx81_image.cpp and kx81_json.cpp as descriptor tables. Both flavours are
// this one class: the flavour picks a row of data (keypad list, its byte and
// file numbering, the squawk option), never a branch of its own.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

#include "editors/event_codes.h"
#include "editors/field_types.h"
#include "editors/model_base.h"

// The 71 rows of the KX-81 event-code list, in the list's order (row k is
// image byte 0x158 + k and "kods" entry k). Rows whose code is "-1" are
// hidden; the KX-82 has the same rows.
std::span<const TEventCodeDefault> KX81EventCodes();

enum class TKX81Flavour {
  KX81,  // TfrmKX81: every firmware but "1.4"
  KX82,  // TfrmKX82: firmware "1.4"; keypad "Отсутствует" and "Квак"
};

// One row of page "Зоны": the four lists of zone N (item indexes into the
// lists of TKX81Config, -1 for none).
struct TKX81Zone {
  int Type = 0;    // cbxZoneNType, kZoneTypeItems
  int Mem = 0;     // cbxZoneNMem, kZoneMemItems
  int Silent = 0;  // cbxZoneNSilent, kZoneSilentItems
  // cbxZoneNConn, kZoneLineItems. Zones 5 and 6 have no wiring choice (their
  // lists are always disabled), so theirs stays 0: written, never read.
  int Line = 0;
  bool operator==(const TKX81Zone&) const = default;
};

// Exactly the editor's state, one member per control value. Selections are
// item indexes (-1: none), spin values lie within their TKX81Config::k…Range,
// texts are Windows-1251. The initialisers are the values after Init (for
// both flavours).
struct TKX81Data {
  // --- Page "Основные"
  int Protocol = 1;         // cbxProtocol, kProtocolItems: "ЗЕНОР 4"
  std::string ID;           // edtID (disabled): upper-case hexadecimal; empty is 0
  int KeyType = 0;          // cbxKeyType, KeyTypeItems(): "SATEL CA4" / "Отсутствует"
  bool SilentKey = true;    // chbSilentKey "Озвучивание неисправностей"
  bool GprsUse = false;     // chbGprsUse
  bool AlarmTamper = true;  // chbAlarmTamper
  bool AlarmGSM = true;     // chbAlarmGSM
  int MinSiren = 3;         // spnMinSiren, kMinSirenRange
  bool Squawk = true;       // chbQuawk "Квак"; KX-82 only (SquawkVisible())
  bool PowerUse = true;     // chbPowerUse
  bool BattUse = true;      // chbBattUse
  bool TamperKey = true;    // chbTamperKey
  bool AlarmKey = true;     // chbAlarmKey
  int GsmPeriod = 8;        // spnGsmPeriod, kGsmPeriodRange

  // --- Page "Зоны"
  std::array<TKX81Zone, 6> Zones{};  // cbxZone1… (Zones[0]) to cbxZone6… (Zones[5])
  int GuardDelayIn = 30;             // spnGuardDelayIn, kGuardDelayInRange
  int ShleifMemory = 30;             // spnShleifMemory, kShleifMemoryRange
  int ShleifJingle = 60;             // spnShleifJingle, kShleifJingleRange
  int GuardDelayOut = 30;            // spnGuardDelayOut, kGuardDelayOutRange
  int ZoneRes = 0;                   // cbxZoneRes, kZoneResItems: "100 Ом"

  // --- Page "Телефоны"
  std::array<std::string, 4> Phone;       // edtPhone1 … edtPhone4
  int NumCalls = 3;                       // spnNumCalls, kNumCallsRange
  std::array<std::string, 2> AdminPhone;  // edtAdminPhone1, edtAdminPhone2
  std::string AdminLock;                  // edtAdminLock "Блокирование"
  std::string AdminUnLock;                // edtAdminUnLock "Разблокирование"
  std::string AdminTest;                  // edtAdminTest "Тестирование"
  std::string AdminGuard;                 // edtAdminGuard "Постановка в охрану"
  std::string AdminMemoryFix;             // edtAdminMemoryFix "Восстановление"

  // --- Page "GPRS"
  int ProtocolGPRS = 1;  // cbxProtocolGPRS (disabled), kProtocolGPRSItems: "ЗЕНОР UDP"
  TApnTriple Apn;        // edtAPN -> Apn.Apn, edtAPNUser -> Apn.User, edtAPNPass -> Apn.Pass
  std::array<std::string, 2> IP;              // edtIP1, edtIP2
  std::array<int, 2> PortServer{3030, 3030};  // spnPortServer1, spnPortServer2
  int GprsPeriod = 0;                         // spnGprsPeriod, kGprsPeriodRange

  // --- No control of its own
  std::string Pin = "9072";  // FPin; changed through the PIN dialog only
  TEventCodes Codes = BuildEventCodes(KX81EventCodes());  // vtr1, page "Коды"

  bool operator==(const TKX81Data&) const = default;
};

extern const TModelCard kKX81Card;
extern const TModelCard kKX82Card;

class TKX81Config : public TModelBase<TKX81Data> {
 public:
  static constexpr std::size_t kImageSize = 416;
  static constexpr std::size_t kZoneCount = 6;
  static constexpr std::size_t kEventCodeCount = 71;

  // --- Spin limits (the frame's spin boxes take them; data stays inside).
  static constexpr TSpinRange kMinSirenRange{2, 15};         // minutes
  static constexpr TSpinRange kGsmPeriodRange{1, 24};        // hours
  static constexpr TSpinRange kGuardDelayInRange{0, 45};     // seconds
  static constexpr TSpinRange kShleifMemoryRange{10, 3600};  // seconds
  static constexpr TSpinRange kShleifJingleRange{60, 400};   // milliseconds
  static constexpr TSpinRange kGuardDelayOutRange{5, 180};   // seconds
  static constexpr TSpinRange kNumCallsRange{3, 10};
  static constexpr TSpinRange kPortServerRange{1, 65000};
  static constexpr TSpinRange kGprsPeriodRange{0, 120};  // minutes

  // --- Typing limits of the edits (typing only: files may bring longer
  // texts, which ToDevice refuses with TFieldTooLong when they do not fit).
  static constexpr int kIdMaxLength = 4;
  static constexpr int kPhoneMaxLength = 13;      // edtPhone1-4, edtAdminPhone1-2
  static constexpr int kAdminCodeMaxLength = 6;   // the five access codes
  static constexpr int kAdminCodeGoodLength = 4;  // longer shows red (AdminCodeValid)

  // --- List items (UTF-8), in index order.
  static constexpr const char* kProtocolItems[] = {"ЗЕНОР 3", "ЗЕНОР 4"};
  // cbxKeyType of the KX-81; the KX-82 lists kKeyTypeItemsKX82. The frame
  // fills the list from KeyTypeItems(), which picks the flavour's.
  static constexpr const char* kKeyTypeItems[] = {"SATEL CA4", "SATEL CA6"};
  static constexpr const char* kKeyTypeItemsKX82[] = {"Отсутствует", "SATEL CA4", "SATEL CA6"};
  static constexpr const char* kZoneTypeItems[] = {"Не используется", "Круглосуточная", "Охранная",
                                                   "Входная", "Проходная"};
  static constexpr const char* kZoneMemItems[] = {"Всегда", "2 сработки", "Выключен"};
  static constexpr const char* kZoneSilentItems[] = {"Озвучена", "Тихая"};
  static constexpr const char* kZoneLineItems[] = {"Окон. резистор", "Норм. замкнут",
                                                   "Норм. разомкнут"};
  static constexpr const char* kZoneResItems[] = {"100 Ом", "1000 Ом"};
  static constexpr const char* kProtocolGPRSItems[] = {"KX", "ЗЕНОР UDP", "ЗЕНОР TCP"};

  // Item indexes the rules set.
  static constexpr int kZoneUnused = 0;       // kZoneTypeItems: "Не используется"
  static constexpr int kProtocolGprsUdp = 1;  // kProtocolGPRSItems: "ЗЕНОР UDP"

  // Init gives the defaults (TKX81Data{}), then the keypad rule; the variant
  // changes nothing, the flavour is fixed at construction. An image (416
  // bytes) and a file are followed by KeyTypeChange() and ProtocolChange(),
  // as the frame's handlers run after reading. Writing needs the ID empty or
  // hexadecimal up to FFFF (as reading leaves it).
  explicit TKX81Config(TKX81Flavour flavour = TKX81Flavour::KX81);

  TKX81Flavour Flavour() const { return FFlavour; }
  // The items of cbxKeyType for this flavour.
  std::span<const char* const> KeyTypeItems() const;

  // --- Rules that change data. The frame runs each after its control's
  // change reached the data, then shows the data again.

  // cbxKeyTypeChange. The keypad decides whether zones 5 and 6 exist: with a
  // keypad that has no room for them (KX-81: "SATEL CA4"; KX-82: anything but
  // "SATEL CA6", no selection included) their types become "Не используется"
  // and ZoneListsEnabled(4/5) is false. Their "Автосброс" and "Сирена"
  // selections stay.
  void KeyTypeChange();
  // cbxProtocolChange: the GPRS protocol is always "ЗЕНОР UDP" for either
  // event protocol.
  void ProtocolChange();
  // chbGprsUseClick changes no data: the GPRS values stay and are written
  // either way; only GprsPageVisible() follows the box.

  // --- What the frame shows, from the data.

  // tabGPRS is shown (chbGprsUseClick).
  bool GprsPageVisible() const { return FData.GprsUse; }
  // cbxZoneNType, cbxZoneNMem, cbxZoneNSilent of zone `zone` (0-5) are
  // enabled (cbxKeyTypeChange).
  bool ZoneListsEnabled(int zone) const;
  // cbxZoneNConn of zone `zone` (0-5) is enabled: zones 1 to 4 only.
  bool ZoneLineEnabled(int zone) const;
  // chbQuawk exists (KX-82).
  bool SquawkVisible() const;
  // The Squawk box and the GPRS page follow the rules above.
  bool ShowsField(std::string_view key, const void* member) const override;
  std::span<const char* const> ItemsOfMember(const void* member) const override;
  // lblKeyType "Клавиатура" is red (colour 255) rather than black: the KX-82
  // with "Отсутствует" chosen (cbxKeyTypeChange). The KX-81 label is never red.
  bool KeyTypeWarning() const;
  // An access code shows black when it has at most kAdminCodeGoodLength
  // characters, red otherwise (edtAdminLockChange).
  static bool AdminCodeValid(const std::string& text);

 protected:
  void AfterInit() override;
  void AfterImage() override;

 private:
  TKX81Flavour FFlavour;
};
