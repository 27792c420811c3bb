/*
 * Buffers input as it arrives and cuts keys from its front. held(), waiting() and next() first
 * call settle(), which removes line-end bytes that belong to an earlier key; the flags remember
 * them across separate add() calls.
 */
#include "host/console/script_keys.h"

namespace dl::host {

void ScriptKeys::add(std::string_view bytes) { pending_.append(bytes); }

// Each flag concerns the very next byte and is cleared by it, match or not. After a polled F
// followed by CR LF, the CR is dropped and sets skip_lf_, so the next round drops the LF.
void ScriptKeys::settle() {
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

std::size_t ScriptKeys::held() {
  settle();
  return pending_.size();
}

bool ScriptKeys::waiting() {
  settle();
  return !pending_.empty() || ended_;
}

std::optional<Key> ScriptKeys::next(KeyRead read) {
  for (;;) {
    settle();
    if (pending_.empty()) {
      if (!ended_) return std::nullopt;
      // Clearing mid_line_ makes this Enter come once; the next call returns InputEnded.
      if (mid_line_) {
        mid_line_ = false;
        return Key{Key::Kind::Character, key_code::kEnter};
      }
      return Key{Key::Kind::InputEnded, 0};
    }
    unsigned char first = static_cast<unsigned char>(pending_[0]);
    if (first == '\n' || first == '\r') {
      pending_.erase(0, 1);
      skip_lf_ = first == '\r';
      mid_line_ = false;
      return Key{Key::Kind::Character, key_code::kEnter};
    }
    Key key;
    if (first == 0) {
      if (pending_.size() < 2) {
        // The scan code may come with the next add(), so the 0 stays held.
        if (!ended_) return std::nullopt;
        pending_.clear();  // a lone 0 at the very end is no key
        continue;
      }
      key = Key{Key::Kind::Extended, static_cast<unsigned char>(pending_[1])};
      pending_.erase(0, 2);
    } else {
      key = Key{Key::Kind::Character, first};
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

}  // namespace dl::host
