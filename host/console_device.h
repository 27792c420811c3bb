// The console as the host provides it: a real terminal, or a script whose
// input comes from standard input and whose output is a plain transcript.
#pragma once

#include <memory>

namespace dl::host {

class ConsoleDevice;

// A terminal when standard input and output are both terminals, else a script.
std::unique_ptr<ConsoleDevice> open_console_device();

}  // namespace dl::host
