#include "host/console/terminal_keys.h"

#include <utility>

#include "base/cp437.h"
#include "host/console/input_wait.h"
#include "host/signals/break_notice.h"

namespace dl::host {
namespace {

// How long the rest of a key sequence may take to arrive after its Esc.
constexpr int kEscapeWaitMs = 100;

}  // namespace

TerminalKeys::TerminalKeys(int fd, std::vector<KeySequence> keys, const GlyphEncoding& encoding)
    : fd_(fd), keys_(std::move(keys)), encoding_(encoding) {}

bool TerminalKeys::take_input(int timeout_ms) {
  if (ended_ || wait_for_input(fd_, timeout_ms) != InputWait::Ready) return false;
  char bytes[256];
  long count = read_available(fd_, bytes, sizeof bytes);
  if (count < 0) return false;
  if (count == 0) {
    ended_ = true;
    return false;
  }
  for (long i = 0; i < count; ++i) {
    unsigned char byte = static_cast<unsigned char>(bytes[i]);
    if (byte == key_code::kCtrlC) {
      set_break_notice();
    } else if (byte >= 0x80 && !encoding_.reads_utf8()) {
      // A character of a single-byte codeset goes to the decoder as the UTF-8
      // of its glyph, which it reads back to the byte of code page 437.
      int typed = encoding_.typed_byte(byte);
      if (typed >= 0) pending_.append(cp437_glyph(static_cast<unsigned char>(typed)));
    } else {
      pending_.push_back(static_cast<char>(byte));
    }
  }
  return true;
}

bool TerminalKeys::waiting() {
  while (take_input(0)) {
  }
  return !pending_.empty() || ended_;
}

Key TerminalKeys::read(KeyRead read, const std::function<void()>& before_wait) {
  for (;;) {
    if (!pending_.empty()) {
      DecodedKey decoded = decode_key(pending_, keys_, false);
      if (decoded.status == DecodedKey::Status::NeedMore) {
        before_wait();
        if (take_input(kEscapeWaitMs)) continue;
        decoded = decode_key(pending_, keys_, true);
      }
      pending_.erase(0, decoded.consumed);
      if (decoded.status == DecodedKey::Status::Complete) return decoded.key;
      continue;
    }
    if (ended_) return Key{Key::Kind::InputEnded, 0};
    // The key poll never waits: what it saw may have been no key at all.
    if (break_notice.load() || read == KeyRead::Poll) return Key{};
    before_wait();
    if (wait_for_input(fd_, -1) != InputWait::Ready) return Key{};
    take_input(0);
  }
}

}  // namespace dl::host
