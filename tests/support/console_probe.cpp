// A small program that drives the console on whatever terminal it is given,
// for the tmux test: a line, a prompted input and its reply, then the key
// poll, each key shown as its codes, until "q".
#include <chrono>
#include <thread>

#include "base/failure.h"
#include "host/console/console_factory.h"
#include "services/console.h"

int main() {
  std::unique_ptr<dl::host::ConsoleDevice> device = dl::host::open_console_device();
  dl::Console console(*device);
  int status = dl::kExitNormal;
  try {
    console.prepare();
    console.text("CONSOLE PROBE WIDTH");
    console.number(console.width());
    console.end_line();
    dl::TextValue reply = console.prompted_input("NAME? ");
    console.line("REPLY [" + reply + "]");
    console.text("KEYS");
    for (;;) {
      dl::TextValue key = console.key_poll();
      if (key.empty()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        continue;
      }
      if (key == "q") break;
      for (char byte : key) console.number(static_cast<unsigned char>(byte));
    }
    console.end_line();
    console.line("DONE");
    console.program_end({.status = dl::kExitNormal});
  } catch (const dl::ProgramEnd& end) {
    status = end.status;
  }
  console.restore();
  return status;
}
