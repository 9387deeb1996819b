// What the benchmarks against the simulated device share: the device, its
// port, the three queues and the exchange thread running on them.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <thread>

#include "link/ring.h"
#include "link/serial_port.h"
#include "link/thread_com.h"
#include "sim/sim_device.h"

// What the protocol itself costs, the floor the benchmarks measure against.
inline constexpr double kByteMs = 10.0 / 38.4;  // one byte at 38400 baud, in ms
inline constexpr double kFollowUpMs = TThreadCom::kFollowUpRead + 1;  // empty follow-up read
inline constexpr int kAnswerDelayMs = 2;  // the simulated device's think time

// The ids of this process's threads.
inline std::set<int> ThreadIds() {
  std::set<int> ids;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ids.insert(std::stoi(entry.path().filename().string()));
  }
  return ids;
}

struct TSimRig {
  explicit TSimRig(const TSimOptions& options) {
    FDevice = std::make_unique<TSimDevice>(options);
    std::string reason;
    if (!OpenSerialPort(FDevice->Path(), FPort, 38400, &reason)) {
      FError = "cannot open " + FDevice->Path() + ": " + reason;
      return;
    }
    // The exchange thread is the one that appears when it starts.
    const auto before = ThreadIds();
    FThread = std::make_unique<TThreadCom>(FPort, FTx, FRx, FKeys);
    for (int id : ThreadIds()) {
      if (!before.contains(id)) FThreadId = id;
    }
  }
  ~TSimRig() {
    FThread.reset();
    if (FPort != kInvalidPortHandle) CloseSerialPort(FPort);
  }
  TSimRig(const TSimRig&) = delete;
  TSimRig& operator=(const TSimRig&) = delete;

  // Waits (up to 10 s) until the device has heard `count` requests in all.
  bool WaitRequests(std::size_t count) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (FDevice->RequestCount() < count) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  std::unique_ptr<TSimDevice> FDevice;
  TPortHandle FPort = kInvalidPortHandle;
  TRing FTx{10000};
  TRing FRx{10000};
  TRing FKeys{10000};
  std::unique_ptr<TThreadCom> FThread;
  int FThreadId = 0;
  std::string FError;
};
