// A simulated device of one model, as it leaves the factory: for trying the
// program without hardware.
#pragma once

#include <memory>
#include <string>

#include "sim/sim_device.h"

// Options for a simulated device of `model`: a model ("KX-21" ... "KX-82", in
// any case)
// with its typical versions, or hardware and firmware versions ("9.3/5.5")
// for the editor and variant they choose; the factory configuration of that
// editor variant, a GID for the devices that carry one; on an in-process line,
// since a demonstration is for this program alone and needs no pseudo-terminal.
// False and `error` (Russian) for an unknown model or versions no editor takes.
bool DemoDeviceOptions(const std::string& model, TSimOptions& options, std::string& error);

// The model a demonstration shows, for its notices: "KX-43" for "9.3/5.5";
// `model` itself when it names none.
std::string DemoModelName(const std::string& model);

// The models a demonstration can show, for messages: "KX-21, KX-22, ...".
std::string DemoModels();
