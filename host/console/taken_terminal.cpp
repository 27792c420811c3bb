/*
 * Joins raw mode, signals, key input and gathered output into one cycle of take and hand-back.
 * take() must run before key_waiting() or read_key(), which dereference keys_. Both arrange for
 * before_wait() to flush pending drawing, read_key() by passing it as a callback. put() collects
 * bytes and send() writes them.
 */
#include "host/console/taken_terminal.h"

#include <unistd.h>

#include <utility>

#include "host/console/terminal_signals.h"
#include "host/console/write_waiting.h"
#include "host/signals/break_signal.h"

namespace dl::host {
namespace {

// Output is sent at the latest when this much has gathered.
constexpr std::size_t kOutputChunk = 4096;

}  // namespace

TakenTerminal::TakenTerminal(ConsoleScreen& screen, TerminalFds fds, GlyphEncoding encoding,
                             std::unique_ptr<Transcript> transcript)
    : screen_(screen),
      fds_(fds),
      encoding_(std::move(encoding)),
      transcript_(std::move(transcript)) {}

TakenTerminal::~TakenTerminal() {
  hand_back();
  if (owns_descriptor_ && fds_.owned >= 0) close(fds_.owned);
}

bool TakenTerminal::take(std::vector<KeySequence> keys) {
  keys_.emplace(fds_.input, std::move(keys), encoding_);
  if (!hold_terminal(fds_.input)) return false;
  arm_break_signal();
  taken_ = true;
  // Set only now, so after a failed take() the destructor leaves fds_.owned open for the caller.
  owns_descriptor_ = true;
  return true;
}

TerminalEvents TakenTerminal::take_events() {
  TerminalEvents events;
  events.resized = take_terminal_resized();
  events.resumed = take_terminal_resumed();
  return events;
}

void TakenTerminal::put(std::string_view bytes) {
  output_.append(bytes);
  if (output_.size() >= kOutputChunk) send();
}

void TakenTerminal::send() {
  if (output_.empty()) return;
  // A terminal that is gone shows nothing any more; the run goes on.
  DeferredTerminalSignals deferred;
  write_waiting(fds_.output, output_);
  // Emptied whatever the write achieved, so the same bytes are not sent again.
  output_.clear();
}

void TakenTerminal::before_wait() {
  screen_.flush();
  if (transcript_ != nullptr) transcript_->flush();
}

bool TakenTerminal::key_waiting() {
  before_wait();
  return keys_->waiting();
}

Key TakenTerminal::read_key(KeyRead read) {
  return keys_->read(read, [this] { before_wait(); });
}

// The last bytes go out while the terminal is still held, hence send() before release_terminal().
// Once taken_ is false, later calls, such as the destructor's, return at once.
void TakenTerminal::hand_back(const std::function<void()>& last_output) {
  if (!taken_) return;
  if (transcript_ != nullptr) transcript_->flush();
  if (last_output) last_output();
  send();
  release_terminal();
  disarm_break_signal();
  taken_ = false;
}

}  // namespace dl::host
