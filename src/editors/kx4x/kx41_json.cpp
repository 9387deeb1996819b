// The members of a KX-41 configuration file, in the order they are written.
#include "editors/kx4x/kx41_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using J = TJsonField<TKX41Data>;
using C = TKX41Config;
using TText = TRef<TKX41Data, std::string>;
using TFlag = TRef<TKX41Data, bool>;

constexpr TText kPhones[] = {KX_REF(Phone[0]), KX_REF(Phone[1]), KX_REF(Phone[2]),
                             KX_REF(Phone[3])};
constexpr TText kIps[] = {KX_REF(Ip[0]), KX_REF(Ip[1]), KX_REF(Ip[2])};
constexpr TFlag kShleifs[] = {KX_REF(Line1), KX_REF(Line2)};

constexpr auto kFields = JoinRows(std::to_array<J>({
                                      J::Pin("pin", KX_REF(Pin)),
                                      J::Apn("apn", KX_REF(Apn), KX_REF(Gprs), "guse"),
                                      J::StringArray("phone", kPhones),
                                      J::StringArray("ip", kIps),
                                  }),
                                  TKX4xRows<TKX41Data, C>::FileSettings(kShleifs));

constexpr TJsonLayout<TKX41Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX41Data>& KX41JsonLayout() {
  return kLayout;
}
