// Serial port on the Win32 communications API; see serial_port.h.
//
// The read timing is the port driver's own: COMMTIMEOUTS with an interval of
// 1 ms and a total of 1 ms per byte plus 1 ms make a read of n bytes end as
// soon as they are there, at the first 1 ms gap after data, or after n + 1 ms.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "link/loopback_port.h"
#include "link/serial_port.h"
#include "link/win_text.h"

namespace {

// A write has no timeout of its own on the device side, but a port that stops
// taking bytes must not hold the exchange thread forever: allow far more than
// 38400 baud needs (about 0.26 ms per byte).
constexpr DWORD kWriteGraceMs = 2000;
constexpr DWORD kWriteMsPerByte = 1;

HANDLE ToHandle(TPortHandle handle) {
  return reinterpret_cast<HANDLE>(handle);
}

bool IsSupportedBaud(int baud) {
  switch (baud) {
    case 9600:
    case 19200:
    case 38400:
    case 57600:
    case 115200:
      return true;
    default:
      return false;
  }
}

// 8N1 at `baud`, no flow control, the read timing above, nothing pending.
// False with `error` set to the system's error code.
bool Configure(HANDLE h, int baud, DWORD& error) {
  if (!IsSupportedBaud(baud)) {
    error = ERROR_INVALID_PARAMETER;
    return false;
  }
  DCB dcb{};
  dcb.DCBlength = sizeof dcb;
  if (!GetCommState(h, &dcb)) {
    error = GetLastError();
    return false;
  }
  dcb.BaudRate = static_cast<DWORD>(baud);
  dcb.ByteSize = 8;
  dcb.Parity = NOPARITY;
  dcb.StopBits = ONESTOPBIT;
  dcb.fBinary = TRUE;
  dcb.fParity = FALSE;
  dcb.fOutxCtsFlow = FALSE;
  dcb.fOutxDsrFlow = FALSE;
  dcb.fDsrSensitivity = FALSE;
  dcb.fOutX = FALSE;
  dcb.fInX = FALSE;
  dcb.fErrorChar = FALSE;
  dcb.fNull = FALSE;
  // A line error must not stop all further reads and writes until someone
  // calls ClearCommError; the frame check sees damaged data anyway.
  dcb.fAbortOnError = FALSE;
  dcb.fDtrControl = DTR_CONTROL_ENABLE;
  dcb.fRtsControl = RTS_CONTROL_ENABLE;
  if (!SetCommState(h, &dcb)) {
    error = GetLastError();
    return false;
  }
  COMMTIMEOUTS timeouts{};
  timeouts.ReadIntervalTimeout = 1;
  timeouts.ReadTotalTimeoutMultiplier = 1;
  timeouts.ReadTotalTimeoutConstant = 1;
  timeouts.WriteTotalTimeoutMultiplier = kWriteMsPerByte;
  timeouts.WriteTotalTimeoutConstant = kWriteGraceMs;
  if (!SetCommTimeouts(h, &timeouts) ||
      !PurgeComm(h, PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR)) {
    error = GetLastError();
    return false;
  }
  DWORD lineErrors = 0;
  ClearCommError(h, &lineErrors, nullptr);
  return true;
}

// The in-process line, refused as a real port would be: 0 when opened, else
// the system's error code (a port held elsewhere is "access denied").
DWORD OpenLoopbackPort(const std::string& path, int baud, TPortHandle& handle) {
  if (!IsSupportedBaud(baud)) return ERROR_INVALID_PARAMETER;
  switch (OpenLoopback(path, handle)) {
    case TLoopbackOpen::Opened:
      return 0;
    case TLoopbackOpen::Busy:
      return ERROR_ACCESS_DENIED;
    case TLoopbackOpen::NotFound:
      break;
  }
  return ERROR_FILE_NOT_FOUND;
}

}  // namespace

std::string SerialOpenErrorText(const std::string& path, int error) {
  switch (static_cast<DWORD>(error)) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_BAD_UNIT:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_DEVICE_NOT_CONNECTED:
      return "Порт " + path + " не найден: устройство не подключено или отключено.";
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_BUSY:
      return "Порт " + path + " занят другой программой.";
    case ERROR_INVALID_FUNCTION:
    case ERROR_NOT_SUPPORTED:
    case ERROR_INVALID_HANDLE:
      return path + " не является последовательным портом.";
    case ERROR_INVALID_PARAMETER:
      return "Порт " + path + " не поддерживает нужные параметры связи.";
    default:
      return "Не удалось открыть порт " + path + ": " + WindowsErrorText(static_cast<DWORD>(error));
  }
}

bool OpenSerialPort(const std::string& path, TPortHandle& handle, int baud, std::string* reason) {
  handle = kInvalidPortHandle;
  if (IsLoopbackName(path)) {
    const DWORD error = OpenLoopbackPort(path, baud, handle);
    if (reason)
      *reason = error == 0 ? std::string() : SerialOpenErrorText(path, static_cast<int>(error));
    return error == 0;
  }
  // No sharing: a COM port has one owner, and a second program gets
  // "access denied" for as long as this one holds it.
  const HANDLE h = CreateFileW(Widen(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD error = 0;
  bool ok = h != INVALID_HANDLE_VALUE;
  if (!ok) {
    error = GetLastError();
  } else if (!Configure(h, baud, error)) {
    CloseHandle(h);
    ok = false;
  }
  if (!ok) {
    if (error == 0) error = ERROR_GEN_FAILURE;
    if (reason) *reason = SerialOpenErrorText(path, static_cast<int>(error));
    return false;
  }
  handle = reinterpret_cast<TPortHandle>(h);
  if (reason) reason->clear();
  return true;
}

void CloseSerialPort(TPortHandle handle) {
  if (handle == kInvalidPortHandle) return;
  if (IsLoopbackHandle(handle)) return CloseLoopback(handle);
  // Whatever is still pending has no reader any more.
  PurgeComm(ToHandle(handle), PURGE_RXABORT | PURGE_RXCLEAR | PURGE_TXABORT | PURGE_TXCLEAR);
  CloseHandle(ToHandle(handle));
}

void PurgeInput(TPortHandle handle) {
  if (IsLoopbackHandle(handle)) return PurgeLoopbackInput(handle);
  PurgeComm(ToHandle(handle), PURGE_RXABORT | PURGE_RXCLEAR);
}

bool WriteAll(TPortHandle handle, std::string_view bytes, bool* gone) {
  if (gone != nullptr) *gone = false;
  if (IsLoopbackHandle(handle)) {
    const bool written = WriteLoopback(handle, bytes);
    if (gone != nullptr) *gone = !written;
    return written;
  }
  std::size_t done = 0;
  while (done < bytes.size()) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - done, 1u << 20));
    if (!WriteFile(ToHandle(handle), bytes.data() + done, chunk, &written, nullptr)) {
      // The handle of a removed USB port fails every call.
      DWORD lineErrors = 0;
      ClearCommError(ToHandle(handle), &lineErrors, nullptr);
      if (gone != nullptr) *gone = true;
      return false;
    }
    // Nothing taken within the write timeout: the port has stopped.
    if (written == 0) return false;
    done += written;
  }
  return true;
}

std::size_t ReadTimed(TPortHandle handle, char* buffer, std::size_t n, bool* gone) {
  if (gone != nullptr) *gone = false;
  if (n == 0) return 0;
  if (IsLoopbackHandle(handle)) return ReadLoopback(handle, buffer, n);
  // Far above any read the exchange makes; the timeouts count per byte.
  const DWORD want = static_cast<DWORD>(std::min<std::size_t>(n, 1u << 20));
  DWORD got = 0;
  if (!ReadFile(ToHandle(handle), buffer, want, &got, nullptr)) {
    // A vanished port fails every read at once; waiting out the timeout
    // keeps the exchange loop at its normal pace instead of spinning.
    DWORD lineErrors = 0;
    ClearCommError(ToHandle(handle), &lineErrors, nullptr);
    std::this_thread::sleep_for(std::chrono::milliseconds(want + 1));
    return 0;
  }
  return got;
}

std::string PortDevicePath(const std::string& name) {
  if (IsLoopbackName(name) || name.find_first_of("\\/") != std::string::npos) return name;
  return "\\\\.\\" + name;
}
