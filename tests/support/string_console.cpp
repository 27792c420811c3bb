/*
 * Joins a byte string of keys to a transcript string for console tests; the input is added and
 * ended in the constructor, before any read.
 */
#include "support/string_console.h"

#include <optional>
#include <utility>

namespace dl::test {

StringTranscript::StringTranscript(std::string* text)
    : text_(text), encoding_(host::GlyphEncoding::utf8()) {}

void StringTranscript::cell_written(int, int, unsigned char byte) {
  // The position is ignored, so the transcript holds characters in the order they were written.
  text_->append(encoding_.glyph(byte));
}

StringConsole::StringConsole(std::string input, std::string* transcript) : screen_(transcript) {
  keys_.add(input);
  keys_.end();
}

host::Key StringConsole::read_key(host::KeyRead read) {
  // The whole input is there: every read is decided.
  std::optional<host::Key> key = keys_.next(read);
  return key.value_or(host::Key{});
}

}  // namespace dl::test
