#include "host/console/script_console.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "host/console/input_wait.h"
#include "host/signals/break_signal.h"

namespace dl::host {

ScriptConsole::ScriptConsole(int input_fd, int output_fd)
    : input_fd_(input_fd), screen_(output_fd) {
  arm_break_signal();
}

ScriptConsole::ScriptConsole(std::string input, std::string* transcript)
    : screen_(transcript), pending_(std::move(input)), ended_(true) {}

ScriptConsole::~ScriptConsole() { restore(); }

void ScriptConsole::flush() { screen_.flush(); }

bool ScriptConsole::take_input(bool wait) {
  if (ended_) return true;
  InputWait ready = wait_for_input(input_fd_, wait ? -1 : 0);
  if (ready == InputWait::Interrupted) return !wait;
  if (ready == InputWait::TimedOut) return true;
  char bytes[4096];
  long count = read_available(input_fd_, bytes, sizeof bytes);
  if (count < 0) return !wait;
  if (count == 0) {
    ended_ = true;
  } else {
    pending_.append(bytes, static_cast<std::size_t>(count));
  }
  return true;
}

void ScriptConsole::settle() {
  while (!pending_.empty()) {
    char next = pending_[0];
    if (skip_lf_) {
      skip_lf_ = false;
      if (next == '\n') {
        pending_.erase(0, 1);
        continue;
      }
    }
    if (take_line_end_) {
      take_line_end_ = false;
      if (next == '\n' || next == '\r') {
        skip_lf_ = next == '\r';
        pending_.erase(0, 1);
        continue;
      }
    }
    return;
  }
}

bool ScriptConsole::key_waiting() {
  flush();
  // Read ahead only what the next key needs (an extended key is two bytes),
  // so that a flood of ignored keys costs neither time nor memory.
  settle();
  if (pending_.size() < 2) take_input(false);
  settle();
  return !pending_.empty() || ended_;
}

Key ScriptConsole::read_key(KeyRead read) {
  for (;;) {
    settle();
    if (pending_.empty()) {
      if (ended_) {
        if (mid_line_) {
          mid_line_ = false;
          return Key{Key::Kind::Character, key_code::kEnter};
        }
        return Key{Key::Kind::InputEnded, 0};
      }
      if (read == KeyRead::Poll) return Key{};  // the key poll never waits
      flush();
      if (!take_input(true)) return Key{};
      continue;
    }
    unsigned char next = static_cast<unsigned char>(pending_[0]);
    if (next == '\n' || next == '\r') {
      pending_.erase(0, 1);
      skip_lf_ = next == '\r';
      mid_line_ = false;
      return Key{Key::Kind::Character, key_code::kEnter};
    }
    Key key;
    if (next == 0) {
      if (pending_.size() < 2) {
        if (ended_) {
          pending_.clear();  // a lone 0 at the very end is no key
          continue;
        }
        if (read == KeyRead::Poll) return Key{};  // the key poll never waits
        flush();
        if (!take_input(true)) return Key{};
        continue;
      }
      key = Key{Key::Kind::Extended, static_cast<unsigned char>(pending_[1])};
      pending_.erase(0, 2);
    } else {
      key = Key{Key::Kind::Character, next};
      pending_.erase(0, 1);
    }
    if (read == KeyRead::Poll) {
      // The answer's line ends with it.
      take_line_end_ = true;
      mid_line_ = false;
    } else {
      mid_line_ = true;
    }
    return key;
  }
}

void ScriptConsole::restore() {
  if (restored_) return;
  restored_ = true;
  flush();
  if (input_fd_ >= 0) disarm_break_signal();
}

}  // namespace dl::host
