#include "host/console/script_console.h"

#include <string_view>

#include "host/console/input_wait.h"
#include "host/signals/break_signal.h"

namespace dl::host {

ScriptConsole::ScriptConsole(int input_fd, int output_fd)
    : input_fd_(input_fd), screen_(output_fd) {
  arm_break_signal();
}

ScriptConsole::~ScriptConsole() { restore(); }

void ScriptConsole::flush() { screen_.flush(); }

bool ScriptConsole::take_input(bool wait) {
  if (keys_.ended()) return true;
  InputWait ready = wait_for_input(input_fd_, wait ? -1 : 0);
  if (ready == InputWait::Interrupted) return !wait;
  if (ready == InputWait::TimedOut) return true;
  char bytes[4096];
  long count = read_available(input_fd_, bytes, sizeof bytes);
  if (count < 0) return !wait;
  if (count == 0) {
    keys_.end();
  } else {
    keys_.add(std::string_view(bytes, static_cast<std::size_t>(count)));
  }
  return true;
}

bool ScriptConsole::key_waiting() {
  flush();
  // Read ahead only what the next key needs (an extended key is two bytes),
  // so that a flood of ignored keys costs neither time nor memory.
  if (keys_.held() < 2) take_input(false);
  return keys_.waiting();
}

Key ScriptConsole::read_key(KeyRead read) {
  for (;;) {
    if (std::optional<Key> key = keys_.next(read)) return *key;
    if (read == KeyRead::Poll) return Key{};  // the key poll never waits
    flush();
    if (!take_input(true)) return Key{};
  }
}

void ScriptConsole::restore() {
  if (restored_) return;
  restored_ = true;
  flush();
  disarm_break_signal();
}

}  // namespace dl::host
