/*
 * Chooses the run's console by trying the fullest first: a null from one attempt lets the next
 * run, and the script console is the last resort.
 */
#include "host/console/console_factory.h"

#include <fcntl.h>
#include <unistd.h>

#include "host/console/glyph_encoding.h"
#include "host/console/line_console.h"
#include "host/console/script_console.h"
#include "host/console/terminal.h"
#include "host/console/transcript.h"

namespace dl::host {

std::unique_ptr<ConsoleDevice> open_console_device() {
  if (!isatty(STDIN_FILENO)) return std::make_unique<ScriptConsole>(STDIN_FILENO, STDOUT_FILENO);

  TerminalFds fds{STDIN_FILENO, STDOUT_FILENO, -1};
  bool with_transcript = !isatty(STDOUT_FILENO);
  if (with_transcript) {
    // The dialogue goes to the operator's terminal; standard output, a pipe or
    // a file, gets the transcript that script mode would write.
    int tty = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    // With no terminal to open, the dialogue has nowhere else to go.
    if (tty < 0) return std::make_unique<ScriptConsole>(STDIN_FILENO, STDOUT_FILENO);
    fds = TerminalFds{tty, tty, tty};
  }
  // Called afresh for each attempt, since the transcript handed to the first is gone by the
  // second.
  auto transcript = [&]() -> std::unique_ptr<Transcript> {
    return with_transcript ? std::make_unique<Transcript>(STDOUT_FILENO) : nullptr;
  };
  GlyphEncoding encoding = GlyphEncoding::for_environment();
  if (std::unique_ptr<TerminalConsole> terminal =
          TerminalConsole::open(fds, encoding, transcript()))
    return terminal;
  if (std::unique_ptr<LineConsole> line = LineConsole::open(fds, encoding, transcript()))
    return line;
  // Closes only the terminal opened above; -1 marks the standard streams, which the script console
  // still needs.
  if (fds.owned >= 0) close(fds.owned);
  return std::make_unique<ScriptConsole>(STDIN_FILENO, STDOUT_FILENO);
}

}  // namespace dl::host
