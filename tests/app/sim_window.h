// A window on a simulated device: the fixture the window's device tests share.
#pragma once

#include <gtest/gtest.h>

#include <QToolButton>
#include <memory>
#include <string>
#include <vector>

#include "recording_prompts.h"
#include "sim/sim_device.h"
#include "window_helpers.h"

class TSimWindowTest : public ::testing::Test {
 protected:
  // The device, and a window whose only port is the device's.
  void Start(TSimOptions options = {}, TEditorFactory factory = {}) {
    FSim = std::make_unique<TSimDevice>(options);
    FPorts = {FSim->Path()};
    FWindow = std::make_unique<TfrmMain>(
        &FPrompts, [this] { return FPorts; }, std::move(factory));
  }
  void ConnectAndLogIn() {
    FWindow->btnConnect->click();
    ASSERT_TRUE(WaitUntil([&] { return FWindow->LinkState() == lsLoggedIn; }));
  }

  std::unique_ptr<TSimDevice> FSim;
  std::vector<std::string> FPorts;
  TRecordingPrompts FPrompts;
  std::unique_ptr<TfrmMain> FWindow;
};
