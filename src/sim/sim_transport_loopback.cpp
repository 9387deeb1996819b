// The simulated device on an in-process line; see sim_transport.h.
#include "link/loopback_port.h"
#include "sim/sim_transport.h"

namespace {

class TLoopbackTransport final : public TSimTransport {
 public:
  const std::string& Path() const override { return FLine.Name(); }

  bool Receive(std::string& into, TClock::time_point until) override {
    return FLine.Receive(into, until);
  }

  // The line takes everything at once, as a port's driver buffer does; it
  // never stalls.
  bool Write(const char* data, std::size_t n, const std::function<bool()>& interrupted) override {
    if (interrupted()) return false;
    FLine.Send({data, n});
    return true;
  }

  void Wake() override { FLine.Wake(); }
  void Close() override { FLine.Unplug(); }

 private:
  TLoopbackLine FLine;
};

}  // namespace

std::unique_ptr<TSimTransport> OpenLoopbackTransport() {
  return std::make_unique<TLoopbackTransport>();
}
