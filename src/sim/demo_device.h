// A simulated device of one model, as it leaves the factory: for trying the
// program without hardware.
#pragma once

#include <memory>
#include <string>

#include "sim/sim_device.h"

// Options for a simulated device of `model` ("KX-21" ... "KX-82"): its typical
// versions, the factory configuration of its editor, a GID for the devices
// that carry one. False and `error` (Russian) for an unknown model.
bool DemoDeviceOptions(const std::string& model, TSimOptions& options, std::string& error);

// The models a demonstration can show, for messages: "KX-21, KX-22, ...".
std::string DemoModels();
