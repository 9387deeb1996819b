// How a write of a device ends, as tunewell-cli exits and as the journal of
// writes records it (its "exit" column), whichever front end wrote.
#pragma once

// Exit codes; scripts rely on them.
enum TCliExit : int {
  kExitOk = 0,
  kExitRefused = 1,   // the device said no (wrong password, refused write or firmware
                      // block), or the firmware change was not confirmed
  kExitUsage = 2,     // the command line itself is wrong
  kExitNoDevice = 3,  // no port, the port cannot be opened, no (readable) answer in time
  kExitBadInput = 4,  // a file or image that cannot be used, versions that do not fit
};
