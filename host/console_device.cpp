/*
 * Picks the console: a TerminalConsole when both standard streams are terminals and its open
 * succeeds, otherwise a ScriptConsole on the same descriptors.
 */
#include "host/console_device.h"

#include <unistd.h>

#include "host/script_console.h"
#include "host/terminal.h"

namespace dl::host {

std::unique_ptr<ConsoleDevice> open_console_device() {
  if (isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
    if (std::unique_ptr<TerminalConsole> terminal =
            TerminalConsole::open(STDIN_FILENO, STDOUT_FILENO)) {
      return terminal;
    }
  }
  return std::make_unique<ScriptConsole>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace dl::host
