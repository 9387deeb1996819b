// The simulated device on a pseudo-terminal; see sim_transport.h.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>
#include <thread>

#include "sim/sim_transport.h"

namespace {

// Nobody reads the terminal side for this long: the rest of the answer is dropped
// rather than holding the device thread forever.
constexpr auto kWriteStall = std::chrono::milliseconds(1000);

class TPtyTransport final : public TSimTransport {
 public:
  TPtyTransport() {
    OpenTerminal();
    if (pipe2(FWake, O_NONBLOCK | O_CLOEXEC) != 0) {
      const int err = errno;
      Close();
      throw std::system_error(err, std::generic_category(), "pipe2");
    }
  }

  ~TPtyTransport() override {
    Close();
    close(FWake[0]);
    close(FWake[1]);
  }

  const std::string& Path() const override { return FPath; }

  bool Receive(std::string& into, TClock::time_point until) override {
    pollfd fds[2] = {{FWake[0], POLLIN, 0}, {FMaster, POLLIN, 0}};
    const nfds_t count = FMaster >= 0 ? 2 : 1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(until - TClock::now());
    const int ready = poll(fds, count, static_cast<int>(std::max<long long>(left.count(), 0)));
    // A client sets TIOCEXCL on the port; since our own hold keeps the
    // terminal open after the client closes it, the flag would outlive the
    // client and refuse its next open (unless it runs as root). Clearing it
    // here costs little: OpenSerialPort's flock still keeps two clients apart.
    if (FSlave >= 0) ioctl(FSlave, TIOCNXCL);
    if (ready < 0 && errno != EINTR) {
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      return false;
    }
    if (fds[0].revents) DrainWake();
    if (count < 2 || !(fds[1].revents & (POLLIN | POLLHUP | POLLERR))) return false;

    char buf[4096];
    const ssize_t n = read(FMaster, buf, sizeof buf);
    if (n <= 0) {
      // With our own hold on the terminal side this should not happen; do
      // not spin if it does.
      if (n < 0 && errno != EAGAIN && errno != EINTR) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      return false;
    }
    into.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  bool Write(const char* data, std::size_t n, const std::function<bool()>& interrupted) override {
    auto stallDeadline = TClock::now() + kWriteStall;
    while (n > 0) {
      if (interrupted() || FMaster < 0) return false;
      const ssize_t w = write(FMaster, data, n);
      if (w > 0) {
        data += w;
        n -= static_cast<std::size_t>(w);
        stallDeadline = TClock::now() + kWriteStall;
        continue;
      }
      if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
      if (TClock::now() > stallDeadline) return false;
      pollfd fds[2] = {{FWake[0], POLLIN, 0}, {FMaster, POLLOUT, 0}};
      poll(fds, 2, 50);
      if (fds[0].revents) DrainWake();
    }
    return true;
  }

  void Wake() override {
    const char b = 1;
    [[maybe_unused]] const auto n = write(FWake[1], &b, 1);
  }

  void Close() override {
    if (FMaster >= 0) close(FMaster);
    if (FSlave >= 0) close(FSlave);
    FMaster = FSlave = -1;
  }

 private:
  void OpenTerminal() {
    FMaster = posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (FMaster < 0) throw std::system_error(errno, std::generic_category(), "posix_openpt");
    char name[128] = {};
    if (grantpt(FMaster) != 0 || unlockpt(FMaster) != 0 ||
        ptsname_r(FMaster, name, sizeof name) != 0) {
      const int err = errno;
      close(FMaster);
      throw std::system_error(err, std::generic_category(), "pseudo-terminal");
    }
    FPath = name;
    // Our own hold on the terminal side: without it the master reads EIO each
    // time a client closes the port, and a reopening client would find the
    // line settings reset.
    FSlave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (FSlave < 0) {
      const int err = errno;
      close(FMaster);
      throw std::system_error(err, std::generic_category(), "open " + FPath);
    }
    // Raw, so that the line discipline neither echoes requests back to the
    // client nor rewrites binary bytes (CR/LF, ^C, ^S...).
    termios tio{};
    if (tcgetattr(FSlave, &tio) == 0) {
      cfmakeraw(&tio);
      cfsetispeed(&tio, B38400);
      cfsetospeed(&tio, B38400);
      tcsetattr(FSlave, TCSANOW, &tio);
    }
  }

  void DrainWake() {
    char buf[64];
    while (read(FWake[0], buf, sizeof buf) > 0) {
    }
  }

  std::string FPath;
  int FMaster = -1;
  int FSlave = -1;
  int FWake[2] = {-1, -1};
};

}  // namespace

std::unique_ptr<TSimTransport> OpenPtyTransport() {
  return std::make_unique<TPtyTransport>();
}
