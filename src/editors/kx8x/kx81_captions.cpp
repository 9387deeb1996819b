#include "editors/kx8x/kx81_captions.h"

#include <array>

#include "editors/kx8x/kx81_config.h"

namespace {

using namespace kx81_text;
using T = TCaption;
using C = TKX81Config;

constexpr auto kBasic = std::to_array<T>({
    {.Key = "protocol",
     .Page = kPageBasic,
     .Group = kGrpGeneral,
     .Text = kProtocol,
     .Items = C::kProtocolItems},
    {.Key = "id", .Page = kPageBasic, .Group = kGrpGeneral, .Text = kId},
    // The keyboard list differs between the flavours: the model hands it out.
    {.Key = "kbdType", .Page = kPageBasic, .Group = kGrpGeneral, .Text = kKeyType},
    {.Key = "pin", .Page = kPageBasic, .Group = kGrpGeneral, .Text = kPin, .Secret = true},
    {.Key = "isSilenceKey", .Page = kPageBasic, .Group = kGrpGeneral, .Text = kSilentKey},
    {.Key = "isGprsUse", .Page = kPageBasic, .Group = kGrpGeneral, .Text = kGprsUse},
    {.Key = "isAlarmTamper", .Page = kPageBasic, .Group = kGrpSirena, .Text = kAlarmTamper},
    {.Key = "isAlarmGsm", .Page = kPageBasic, .Group = kGrpSirena, .Text = kAlarmGsm},
    {.Key = "minSiren",
     .Page = kPageBasic,
     .Group = kGrpSirena,
     .Text = kMinSiren,
     .Unit = kMinutes},
    {.Key = "isSquawk", .Page = kPageBasic, .Group = kGrpSirena, .Text = kSquawk},
    {.Key = "isPowerUse", .Page = kPageBasic, .Group = kGrpEvent, .Text = kPowerUse},
    {.Key = "isBattUse", .Page = kPageBasic, .Group = kGrpEvent, .Text = kBattUse},
    {.Key = "isTamperKey", .Page = kPageBasic, .Group = kGrpEvent, .Text = kTamperKey},
    {.Key = "isAlarmKey", .Page = kPageBasic, .Group = kGrpEvent, .Text = kAlarmKey},
    {.Key = "hourGsmPeriod",
     .Page = kPageBasic,
     .Group = kGrpEvent,
     .Text = kGsmPeriod,
     .Unit = kHours},
});

// The zone grid: a row a zone, four lists in the order of the column
// headings (the file keeps the zone type as "typ", the line as "typeShelif"). Zones 5 and 6 are the
// file's records 8 and 9 (records 4 to 7 are kept empty).
constexpr auto ZoneRows() {
  constexpr const char* kKeys[C::kZoneCount][4] = {
      {"zone[0].typ", "zone[0].typeMemory", "zone[0].isSilent", "zone[0].typeShelif"},
      {"zone[1].typ", "zone[1].typeMemory", "zone[1].isSilent", "zone[1].typeShelif"},
      {"zone[2].typ", "zone[2].typeMemory", "zone[2].isSilent", "zone[2].typeShelif"},
      {"zone[3].typ", "zone[3].typeMemory", "zone[3].isSilent", "zone[3].typeShelif"},
      {"zone[8].typ", "zone[8].typeMemory", "zone[8].isSilent", "zone[8].typeShelif"},
      {"zone[9].typ", "zone[9].typeMemory", "zone[9].isSilent", "zone[9].typeShelif"},
  };
  const std::span<const char* const> items[4] = {C::kZoneTypeItems, C::kZoneMemItems,
                                                 C::kZoneSilentItems, C::kZoneLineItems};
  std::array<T, 4 * C::kZoneCount> rows{};
  for (std::size_t z = 0; z < C::kZoneCount; ++z)
    for (std::size_t c = 0; c < 4; ++c)
      rows[4 * z + c] = {.Key = kKeys[z][c],
                         .Page = kPageZones,
                         .Text = kNumbers[z],
                         .Column = kZoneColumns[c],
                         .Items = items[c]};
  return rows;
}

constexpr auto kRest = std::to_array<T>({
    {.Key = "secGuardDelayOff", .Page = kPageZones, .Text = kGuardDelayIn, .Unit = kSeconds},
    {.Key = "secShleifMemory", .Page = kPageZones, .Text = kShleifMemory, .Unit = kSeconds},
    {.Key = "msecShleifJingle", .Page = kPageZones, .Text = kShleifJingle, .Unit = kMilliseconds},
    {.Key = "secGuardDelayOn", .Page = kPageZones, .Text = kGuardDelayOut, .Unit = kSeconds},
    {.Key = "zoneRes", .Page = kPageZones, .Text = kZoneRes, .Items = C::kZoneResItems},
    {.Key = "phoneCall[0]", .Page = kPagePhones, .Group = kGrpPhones, .Text = kNumbers[0]},
    {.Key = "phoneCall[1]", .Page = kPagePhones, .Group = kGrpPhones, .Text = kNumbers[1]},
    {.Key = "phoneCall[2]", .Page = kPagePhones, .Group = kGrpPhones, .Text = kNumbers[2]},
    {.Key = "phoneCall[3]", .Page = kPagePhones, .Group = kGrpPhones, .Text = kNumbers[3]},
    {.Key = "numCalls", .Page = kPagePhones, .Group = kGrpPhones, .Text = kNumCalls},
    {.Key = "phoneAdmin[0]",
     .Page = kPagePhones,
     .Group = kGrpAdmin,
     .Text = kAdminPhones,
     .Member = kAdminPhone},
    {.Key = "phoneAdmin[1]",
     .Page = kPagePhones,
     .Group = kGrpAdmin,
     .Text = kAdminPhones,
     .Member = kAdminPhone},
    {.Key = "passAdmin[0]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminLock,
     .Secret = true},
    {.Key = "passAdmin[1]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminUnLock,
     .Secret = true},
    {.Key = "passAdmin[2]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminTest,
     .Secret = true},
    {.Key = "passAdmin[3]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminMemoryFix,
     .Secret = true},
    {.Key = "passAdmin[4]",
     .Page = kPagePhones,
     .Group = kGrpCodes,
     .Text = kAdminGuard,
     .Secret = true},
    {.Key = "protocolGPRS", .Page = kPageGprs, .Text = kProtocol, .Items = C::kProtocolGPRSItems},
    {.Key = "apn.apn", .Page = kPageGprs, .Text = kApn},
    {.Key = "apn.user", .Page = kPageGprs, .Text = kApnUser},
    {.Key = "apn.pass", .Page = kPageGprs, .Text = kApnPass, .Secret = true},
    {.Key = "ipserver[0]", .Page = kPageGprs, .Group = kGrpIp, .Text = kIpNames[0]},
    {.Key = "portServer[0]", .Page = kPageGprs, .Group = kGrpIp, .Text = kPort},
    {.Key = "ipserver[1]", .Page = kPageGprs, .Group = kGrpIp, .Text = kIpNames[1]},
    {.Key = "portServer[1]", .Page = kPageGprs, .Group = kGrpIp, .Text = kPort},
    {.Key = "minGprsPeriod", .Page = kPageGprs, .Text = kGsmPeriod, .Unit = kMinutes},
    {.Key = kEventCodesKey, .Page = kPageCodes, .Text = kPageCodes},
});

constexpr auto kKX81 = JoinRows(kBasic, ZoneRows(), kRest);
constexpr TCaptionTable kKX81Table{kKX81, {}, &KX81EventCodes};

}  // namespace

const TCaptionTable& KX81Captions() {
  return kKX81Table;
}
