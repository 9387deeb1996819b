#include "editors/kx2x/kx2x_captions.h"

#include <array>

#include "editors/kx2x/kx21_config.h"
#include "editors/kx2x/kx22_config.h"

namespace {

using namespace kx2x_text;
using T = TCaption;

// What both models show alike, in the order of their pages.
constexpr auto kShared = std::to_array<T>({
    {.Key = "pin", .Page = kPageParams, .Group = kGrpCommon, .Text = kPin, .Secret = true},
    {.Key = "guse", .Page = kPageParams, .Group = kGrpCommon, .Text = kGprs},
    {.Key = "batuse", .Page = kPageParams, .Group = kGrpCommon, .Text = kBat},
    {.Key = "poweruse", .Page = kPageParams, .Group = kGrpCommon, .Text = kPower},
    {.Key = "smsadmin", .Page = kPageParams, .Group = kGrpCommon, .Text = kSmsAdmin},
    {.Key = "beep", .Page = kPageParams, .Group = kGrpCommon, .Text = kBeep},
});
constexpr auto kDelays = std::to_array<T>({
    {.Key = "delayin", .Page = kPageParams, .Group = kGrpZones, .Text = kDelayIn, .Unit = kSeconds},
    {.Key = "delayout",
     .Page = kPageParams,
     .Group = kGrpZones,
     .Text = kDelayOut,
     .Unit = kSeconds},
    {.Key = "memory", .Page = kPageParams, .Group = kGrpZones, .Text = kMemory, .Unit = kMinutes},
});
constexpr auto kVoiceAndGprs = std::to_array<T>({
    {.Key = "try", .Page = kPageParams, .Group = kGrpVoice, .Text = kTry},
    {.Key = "period", .Page = kPageParams, .Group = kGrpVoice, .Text = kTestPeriod, .Unit = kHours},
    {.Key = "phone[0]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[0]},
    {.Key = "phone[1]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[1]},
    {.Key = "phone[2]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[2]},
    {.Key = "phone[3]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[3]},
    {.Key = "gtry", .Page = kPageParams, .Group = kGrpGprs, .Text = kTry},
    {.Key = "gperiod",
     .Page = kPageParams,
     .Group = kGrpGprs,
     .Text = kTestPeriod,
     .Unit = kMinutes},
    {.Key = "apn.apn", .Page = kPageParams, .Group = kGrpGprs, .Text = kApn},
    {.Key = "apn.user", .Page = kPageParams, .Group = kGrpGprs, .Text = kApnUser},
    {.Key = "apn.pass", .Page = kPageParams, .Group = kGrpGprs, .Text = kApnPass, .Secret = true},
    {.Key = "ip[0]", .Page = kPageParams, .Group = kGrpIp, .Text = kNumbers[0]},
    {.Key = "ip[1]", .Page = kPageParams, .Group = kGrpIp, .Text = kNumbers[1]},
});
constexpr auto kCodes = std::to_array<T>({
    {.Key = kEventCodesKey, .Page = kPageCodes, .Group = "", .Text = kPageCodes},
});

// The zone grid: a row a zone, its type and its line.
template <std::size_t zones>
constexpr std::array<T, 2 * zones> ZoneRows(std::span<const char* const> zone1Types,
                                            std::span<const char* const> types) {
  constexpr const char* kTypeKeys[] = {"zonetype[0]", "zonetype[1]", "zonetype[2]", "zonetype[3]"};
  constexpr const char* kUseKeys[] = {"zoneuse[0]", "zoneuse[1]", "zoneuse[2]", "zoneuse[3]"};
  std::array<T, 2 * zones> rows{};
  for (std::size_t z = 0; z < zones; ++z) {
    rows[2 * z] = {.Key = kTypeKeys[z],
                   .Page = kPageParams,
                   .Group = kGrpZones,
                   .Text = kNumbers[z],
                   .Column = kZoneType,
                   .Items = z == 0 ? zone1Types : types};
    rows[2 * z + 1] = {.Key = kUseKeys[z],
                       .Page = kPageParams,
                       .Group = kGrpZones,
                       .Text = kNumbers[z],
                       .Column = kZoneUse,
                       .Items = TKX2x::kLineTypes};
  }
  return rows;
}

constexpr const char* kWords[] = {kPortSeparator};

constexpr auto kKX21 = JoinRows(
    kShared,
    std::to_array<T>({
        {.Key = "simadmin", .Page = kPageParams, .Group = kGrpCommon, .Text = kSimAdmin},
        {.Key = "guarderroruse", .Page = kPageParams, .Group = kGrpCommon, .Text = kGuardError},
    }),
    kDelays, ZoneRows<4>(TKX21Config::kZone1Types, TKX2x::kZoneTypes), kVoiceAndGprs, kCodes);

constexpr auto kKX22 =
    JoinRows(kShared,
             std::to_array<T>({
                 {.Key = "outstate", .Page = kPageParams, .Group = kGrpCommon, .Text = kOutstate},
                 {.Key = "tamper", .Page = kPageParams, .Group = kGrpCommon, .Text = kTamper},
                 {.Key = "tones", .Page = kPageParams, .Group = kGrpCommon, .Text = kTones},
                 {.Key = "squawk", .Page = kPageParams, .Group = kGrpCommon, .Text = kSquawk},
             }),
             kDelays, ZoneRows<3>(TKX2x::kZoneTypes, TKX2x::kZoneTypes), kVoiceAndGprs,
             std::to_array<T>({
                 {.Key = "publictcp", .Page = kPageParams, .Group = kGrpGprs, .Text = kPublicTcp},
                 {.Key = "objectid", .Page = kPageParams, .Group = kGrpGprs, .Text = kObjectId},
                 {.Key = "keys", .Page = kPageKeys, .Group = "", .Text = kPageKeys},
             }),
             kCodes);

constexpr TCaptionTable kKX21Table{kKX21, kWords, &KX21EventCodes};
constexpr TCaptionTable kKX22Table{kKX22, kWords, &KX22EventCodes};

}  // namespace

const TCaptionTable& KX21Captions() {
  return kKX21Table;
}
const TCaptionTable& KX22Captions() {
  return kKX22Table;
}
