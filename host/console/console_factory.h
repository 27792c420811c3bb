// Which console a run gets, from what its standard streams are.
#pragma once

#include <memory>

#include "host/console/console_device.h"

namespace dl::host {

// Standard input a terminal: the dialogue runs on it (on /dev/tty when
// standard output is not a terminal, which then gets the transcript), as a
// full-screen console where terminfo knows how to address the cursor, else as
// a line console. Standard input not a terminal: a script.
std::unique_ptr<ConsoleDevice> open_console_device();

}  // namespace dl::host
