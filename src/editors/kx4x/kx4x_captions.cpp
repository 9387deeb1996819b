#include "editors/kx4x/kx4x_captions.h"

#include <array>

namespace {

using namespace kx4x_text;
using T = TCaption;

constexpr auto kCommon = std::to_array<T>({
    {.Key = "pin", .Page = kPageParams, .Group = kGrpCommon, .Text = kPin, .Secret = true},
    {.Key = "remote", .Page = kPageParams, .Group = kGrpCommon, .Text = kRemote},
    {.Key = "guse", .Page = kPageParams, .Group = kGrpCommon, .Text = kGprs},
});
constexpr auto kVoiceAndGprs = std::to_array<T>({
    {.Key = "period", .Page = kPageParams, .Group = kGrpVoice, .Text = kPeriod, .Unit = kHours},
    {.Key = "try", .Page = kPageParams, .Group = kGrpVoice, .Text = kTry},
    {.Key = "vuser", .Page = kPageParams, .Group = kGrpVoice, .Text = kVUser},
    {.Key = "e000", .Page = kPageParams, .Group = kGrpVoice, .Text = kE000},
    {.Key = "phone[0]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[0]},
    {.Key = "phone[1]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[1]},
    {.Key = "phone[2]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[2]},
    {.Key = "phone[3]", .Page = kPageParams, .Group = kGrpPhones, .Text = kNumbers[3]},
    {.Key = "gperiod", .Page = kPageParams, .Group = kGrpGprs, .Text = kPeriod, .Unit = kMinutes},
    {.Key = "gtry", .Page = kPageParams, .Group = kGrpGprs, .Text = kTry},
    {.Key = "apn.apn", .Page = kPageParams, .Group = kGrpGprs, .Text = kApn},
    {.Key = "apn.user", .Page = kPageParams, .Group = kGrpGprs, .Text = kApnUser},
    {.Key = "apn.pass", .Page = kPageParams, .Group = kGrpGprs, .Text = kApnPass, .Secret = true},
    {.Key = "ip[0]", .Page = kPageParams, .Group = kGrpIp, .Text = kNumbers[0]},
    {.Key = "ip[1]", .Page = kPageParams, .Group = kGrpIp, .Text = kNumbers[1]},
});
constexpr auto kThirdServer = std::to_array<T>({
    {.Key = "ip[2]", .Page = kPageParams, .Group = kGrpIp, .Text = kNumbers[2]},
});
constexpr auto kTwoLines = std::to_array<T>({
    {.Key = "shleif[0]", .Page = kPageParams, .Group = kGrpControl, .Text = kShleif1},
    {.Key = "shleif[1]", .Page = kPageParams, .Group = kGrpControl, .Text = kShleif2},
});
constexpr auto kPowerRow = std::to_array<T>({
    {.Key = "power", .Page = kPageParams, .Group = kGrpControl, .Text = kPower},
});
constexpr auto kTamperRow = std::to_array<T>({
    {.Key = "tamper", .Page = kPageParams, .Group = kGrpControl, .Text = kTamper},
});

constexpr const char* kWords[] = {kPortSeparator};

constexpr auto kKX41 = JoinRows(kCommon, kTwoLines, kPowerRow, kVoiceAndGprs, kThirdServer);

constexpr auto kKX42 = JoinRows(kCommon, kTwoLines, kTamperRow, kPowerRow,
                                std::to_array<T>({
                                    {.Key = "autorestore",
                                     .Page = kPageParams,
                                     .Group = kGrpControl,
                                     .Text = kAutoRestore,
                                     .Unit = kMinutes},
                                }),
                                kVoiceAndGprs, kThirdServer);

constexpr auto kKX43 = JoinRows(
    kCommon,
    std::to_array<T>({
        {.Key = "vuse", .Page = kPageParams, .Group = kGrpCommon, .Text = kVoice},
        {.Key = "autorestore",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kAutoRestore,
         .Unit = kMinutes},
        {.Key = "hideout",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kHideOut,
         .Unit = kSeconds},
        {.Key = "dscaddress", .Page = kPageParams, .Group = kGrpOptions, .Text = kDscAddress},
        {.Key = "opendoorgroup1",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kOpenDoorGroup1},
        {.Key = "opendoorgroup2",
         .Page = kPageParams,
         .Group = kGrpOptions,
         .Text = kOpenDoorGroup2},
        {.Key = "shleif[0]", .Page = kPageParams, .Group = kGrpControl, .Text = kShleif},
    }),
    kTamperRow, kPowerRow, kVoiceAndGprs,
    std::to_array<T>({
        {.Key = "internet", .Page = kPageParams, .Group = kGrpGprs, .Text = kInternet},
        {.Key = "id", .Page = kPageParams, .Group = kGrpGprs, .Text = kObjectId},
    }));

constexpr TCaptionTable kKX41Table{kKX41, kWords};
constexpr TCaptionTable kKX42Table{kKX42, kWords};
constexpr TCaptionTable kKX43Table{kKX43, kWords};

}  // namespace

const TCaptionTable& KX41Captions() {
  return kKX41Table;
}
const TCaptionTable& KX42Captions() {
  return kKX42Table;
}
const TCaptionTable& KX43Captions() {
  return kKX43Table;
}
