// The window program's command line, read before Qt starts: help, version and
// mistakes are answered without a display.
#pragma once

#include <string>
#include <vector>

struct TAppOptions {
  std::vector<std::string> Ports;  // --port, repeatable
  std::string Log;                 // --log
  std::string Demo;                // --demo
  std::string Screenshot;          // --screenshot
  std::string Pages;               // --pages
  bool Help = false;               // -h / --help
  bool Version = false;            // --version
};

// Reads the arguments (without the program name). Qt's own options
// (-platform NAME, -style NAME, -reverse, ...) are left for QApplication.
// Returns an empty string, or what is wrong (Russian, naming the option).
std::string ParseAppArgs(const std::vector<std::string>& args, TAppOptions& options);

// The text of --help, and of --version ("tunewell 2.9.1").
std::string AppHelp();
std::string AppVersion();
