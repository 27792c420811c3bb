/*
 * Gathers encoded glyphs and newlines in output_ until send() writes them out. After one failed
 * write broken_ stays set and later output is dropped.
 */
#include "host/console/transcript.h"

#include <unistd.h>

#include "host/console/write_waiting.h"

namespace dl::host {
namespace {

constexpr std::size_t kOutputChunk = 4096;
constexpr std::chrono::milliseconds kLineEndPause{50};

}  // namespace

Transcript::Transcript(int output_fd)
    : output_fd_(output_fd),
      encoding_(isatty(output_fd) ? GlyphEncoding::for_environment() : GlyphEncoding::utf8()),
      every_line_(isatty(output_fd)),
      last_send_(std::chrono::steady_clock::now()) {}

void Transcript::cell_written(int, int, unsigned char byte) {
  output_.append(encoding_.glyph(byte));
  if (output_.size() >= kOutputChunk) send();
}

void Transcript::line_ended() {
  output_.push_back('\n');
  // Into a file, a line end 20 ms after the last send waits; one at 60 ms sends everything
  // gathered.
  if (every_line_ || output_.size() >= kOutputChunk ||
      std::chrono::steady_clock::now() - last_send_ >= kLineEndPause) {
    send();
  }
}

void Transcript::flush() {
  if (!output_.empty()) send();
}

void Transcript::send() {
  if (!broken_ && !write_waiting(output_fd_, output_)) broken_ = true;
  // Cleared even when broken, so that unsent output cannot pile up.
  output_.clear();
  last_send_ = std::chrono::steady_clock::now();
}

}  // namespace dl::host
