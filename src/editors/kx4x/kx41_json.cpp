// The members of a KX-41 configuration file, in the order they are written.
#include "editors/kx4x/kx41_layout.h"
#include "editors/kx4x/kx4x_layout.h"

namespace {

using J = TJsonField<TKX41Data>;
using R = TKX4xRows<TKX41Data>;

constexpr TRef<TKX41Data, std::string> kIps[] = {KX_REF(Channels.Ip[0]), KX_REF(Channels.Ip[1]),
                                                 KX_REF(Channels.Ip[2])};
constexpr TRef<TKX41Data, bool> kShleifs[] = {KX_REF(Line1), KX_REF(Line2)};

constexpr auto kFields = JoinRows(std::to_array<J>({
                                      J::Pin("pin", KX_REF(Pin)),
                                      J::Apn("apn", KX_REF(Channels.Apn), KX_REF(Gprs), "guse"),
                                      J::StringArray("phone", R::kPhones),
                                      J::StringArray("ip", kIps),
                                  }),
                                  R::FileSettings(kShleifs));

constexpr TJsonLayout<TKX41Data> kLayout{kFields};

}  // namespace

const TJsonLayout<TKX41Data>& KX41JsonLayout() {
  return kLayout;
}
