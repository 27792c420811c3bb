/*
 * Shows the model screen on a terminal and turns input bytes into keys. Drawing calls keep
 * mirror_, a copy of the 24 output rows, up to date and append sequences to output_; flush() then
 * places the cursor and sends them. real_row_ and real_column_ say where the terminal's cursor
 * will stand once output_ is sent, which lets move_to() skip needless moves. Input passes through
 * take_input() into pending_, where read_key() decodes it. start() switches the terminal over, and
 * restore() undoes that once.
 */
#include "host/terminal.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/break_notice.h"
#include "host/break_signal.h"
#include "host/cp437.h"
#include "host/fatal_signals.h"
#include "host/input_wait.h"
#include "host/terminfo.h"
#include "host/write_all.h"

namespace dl::host {
namespace {

constexpr int kOutputRows = 24;
// An unfinished key sequence in pending_ gets this long to go on before read_key() decodes it as
// it stands.
constexpr int kEscapeWaitMs = 100;

// What a fatal signal's cleanup needs, prepared beforehand: it may only make
// async-signal-safe calls (write, tcsetattr).
struct FatalRestore {
  int input_fd = -1;
  int output_fd = -1;
  termios modes{};
  char bytes[512] = {};
  std::size_t length = 0;
};

// Shared by the whole process; start() fills it before arming the cleanup, since a signal may come
// right after.
FatalRestore fatal_restore;
int fatal_slot = -1;

void restore_on_fatal_signal(int, void*) {
  if (write(fatal_restore.output_fd, fatal_restore.bytes, fatal_restore.length) < 0) {
    // Nothing more can be done for the screen; the modes still matter.
  }
  // TCSANOW does not wait for output to drain, which a stalled terminal could hold up while the
  // process is ending.
  tcsetattr(fatal_restore.input_fd, TCSANOW, &fatal_restore.modes);
}

void arm_fatal_signals() { fatal_slot = add_fatal_cleanup(restore_on_fatal_signal, nullptr); }

void disarm_fatal_signals() {
  remove_fatal_cleanup(fatal_slot);
  fatal_slot = -1;
}

Key extended(int scan) { return Key{Key::Kind::Extended, scan}; }

}  // namespace

std::unique_ptr<TerminalConsole> TerminalConsole::open(int input_fd, int output_fd) {
  if (!terminfo_load(output_fd)) return nullptr;
  std::unique_ptr<TerminalConsole> terminal(new TerminalConsole(input_fd, output_fd));
  if (!terminal->start()) {
    // The destructor does not do this here: restore() returns at once while active_ is false.
    terminfo_release();
    return nullptr;
  }
  return terminal;
}

TerminalConsole::TerminalConsole(int input_fd, int output_fd)
    : input_fd_(input_fd), output_fd_(output_fd) {}

TerminalConsole::~TerminalConsole() { restore(); }

std::vector<KeySequence> TerminalConsole::terminal_keys() const {
  struct Capability {
    const char* name;
    Key key;
  };
  static const Capability kCapabilities[] = {
      {"kcuu1", extended(72)},  {"kcud1", extended(80)},  {"kcub1", extended(75)},
      {"kcuf1", extended(77)},  {"khome", extended(71)},  {"kend", extended(79)},
      {"kich1", extended(82)},  {"kdch1", extended(83)},  {"kpp", extended(73)},
      {"knp", extended(81)},    {"kEND5", extended(117)}, {"kHOM5", extended(119)},
      {"kLFT5", extended(115)}, {"kRIT5", extended(116)}, {"kPRV5", extended(132)},
      {"kNXT5", extended(118)}, {"kcbt", extended(15)},   {"kf1", extended(59)},
      {"kf2", extended(60)},    {"kf3", extended(61)},    {"kf4", extended(62)},
      {"kf5", extended(63)},    {"kf6", extended(64)},    {"kf7", extended(65)},
      {"kf8", extended(66)},    {"kf9", extended(67)},    {"kf10", extended(68)},
      {"kf11", extended(133)},  {"kf12", extended(134)},  {"kbs", Key{Key::Kind::Character, 8}},
  };
  std::vector<KeySequence> keys;
  for (const Capability& capability : kCapabilities) {
    std::string bytes = terminfo_string(capability.name);
    // Byte 3 is the break key, whatever the entry says.
    if (bytes.empty() || bytes.find('\x03') != std::string::npos) continue;
    keys.push_back({bytes, capability.key});
  }
  return keys;
}

// What can fail without touching the terminal comes first. active_ turns true only once the raw
// modes are set, so after a false return there is nothing for restore() to undo.
bool TerminalConsole::start() {
  std::string home = terminfo_string("cup", 0, 0);
  clear_ = terminfo_string("clear");
  if (home.empty() || clear_.empty()) return false;
  if (tcgetattr(input_fd_, &original_modes_) != 0) return false;

  winsize size{};
  // A size with a zero in it counts as unknown; terminfo's numbers are tried next, and the
  // defaults of 24 by 80 stay when those are missing too.
  if (ioctl(output_fd_, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    terminal_rows_ = size.ws_row;
    terminal_columns_ = size.ws_col;
  } else {
    if (terminfo_number("lines") > 0) terminal_rows_ = terminfo_number("lines");
    if (terminfo_number("cols") > 0) terminal_columns_ = terminfo_number("cols");
  }
  // A terminal of 60 columns and 20 rows gets width_ 40 and view_rows_ 20; one of 132 columns and
  // 50 rows gets 80 and 24.
  width_ = terminal_columns_ < 80 ? 40 : 80;
  view_rows_ = terminal_rows_ < kOutputRows ? terminal_rows_ : kOutputRows;
  mirror_.assign(kOutputRows * width_, ' ');

  std::string region = terminfo_string("csr", 0, view_rows_ - 1);
  // Without a scroll region, scrolled() has to redraw the view instead.
  region_ = !region.empty();
  scroll_up_ = terminfo_string("ind");
  // A line feed on the bottom row scrolls too, and scrolled() moves there before sending this.
  if (scroll_up_.empty()) scroll_up_.assign(1, '\n');
  hide_ = terminfo_string("civis");
  show_ = terminfo_string("cnorm");
  tall_ = show_ + terminfo_string("cvvis");
  bell_ = terminfo_string("bel");
  if (bell_.empty()) bell_.assign(1, '\a');
  std::string margins_off = terminfo_string("rmam");
  // The corner is safe when automatic margins can be switched off (rmam), when the wrap waits for
  // the next character (xenl), or when the terminal does not wrap at all (no am).
  last_cell_safe_ = !margins_off.empty() || terminfo_flag("xenl") || !terminfo_flag("am");
  keys_ = terminal_keys();

  // The sequence a fatal signal writes: the terminal's modes as they were,
  // the cursor kept where it stands, then a fresh row for the shell.
  std::string fatal = terminfo_string("rmkx") + terminfo_string("sc") +
                      terminfo_string("csr", 0, terminal_rows_ - 1) + terminfo_string("rc") +
                      show_ + terminfo_string("smam") + "\r\n";
  if (fatal.size() > sizeof fatal_restore.bytes) fatal.resize(sizeof fatal_restore.bytes);
  std::memcpy(fatal_restore.bytes, fatal.data(), fatal.size());
  fatal_restore.length = fatal.size();
  fatal_restore.input_fd = input_fd_;
  fatal_restore.output_fd = output_fd_;
  fatal_restore.modes = original_modes_;

  // With ISIG off, Ctrl-C arrives as byte 3, which take_input() looks for; with ICRNL off, a
  // carriage return is not turned into a line feed; with OPOST off, the sequences go out
  // unchanged.
  termios raw = original_modes_;
  raw.c_iflag &= ~(BRKINT | ICRNL | INLCR | IGNCR | ISTRIP | IXON | PARMRK);
  raw.c_oflag &= ~OPOST;
  raw.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  raw.c_cflag &= ~CSIZE;
  raw.c_cflag |= CS8;
  // A read returns as soon as one byte is there; time limits are left to wait_for_input().
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  // Armed before the modes change: a signal between the two steps would otherwise leave the shell
  // a raw terminal.
  arm_fatal_signals();
  if (tcsetattr(input_fd_, TCSANOW, &raw) != 0) {
    disarm_fatal_signals();
    return false;
  }
  arm_break_signal();
  active_ = true;

  output_ += terminfo_string("smkx") + margins_off + hide_ + region;
  // Setting the scroll region moves the cursor, so the next move_to() must send a full address.
  real_row_ = -1;
  flush();
  return true;
}

// Model rows and columns count from 1: at width_ 80, row 2, column 3 is index 82. The rows held
// are 1 to 24.
unsigned char& TerminalConsole::mirror(int row, int column) {
  return mirror_[(row - 1) * width_ + (column - 1)];
}

void TerminalConsole::move_to(int row, int column) {
  if (row == real_row_ && column == real_column_) return;
  output_ += terminfo_string("cup", row, column);
  real_row_ = row;
  real_column_ = column;
}

// Takes model coordinates: with top_ 6, model row 10 is terminal row 4. A cell outside the window
// sends nothing, but the mirror keeps it for a later redraw_view().
void TerminalConsole::draw_cell(int row, int column) {
  int terminal_row = row - top_;
  int terminal_column = column - 1;
  if (terminal_row < 0 || terminal_row >= view_rows_) return;
  if (terminal_column >= terminal_columns_) return;
  bool last_cell = terminal_row == view_rows_ - 1 && terminal_column == terminal_columns_ - 1;
  // On a terminal that wraps at once, the bottom right cell would scroll.
  if (last_cell && !last_cell_safe_) return;
  move_to(terminal_row, terminal_column);
  output_ += cp437_glyph(mirror(row, column));
  // Terminals differ in where the cursor stands after the last column, so its place counts as
  // unknown.
  if (++real_column_ >= terminal_columns_) real_row_ = real_column_ = -1;
}

void TerminalConsole::redraw_view() {
  for (int row = top_; row < top_ + view_rows_; ++row) {
    for (int column = 1; column <= width_; ++column) draw_cell(row, column);
  }
}

void TerminalConsole::cell_written(int row, int column, unsigned char byte) {
  mirror(row, column) = byte;
  draw_cell(row, column);
}

void TerminalConsole::scrolled() {
  mirror_.erase(mirror_.begin(), mirror_.begin() + width_);
  mirror_.insert(mirror_.end(), width_, ' ');
  // The terminal's own scroll serves only when the window ends on row 24, as with top_ 5 and 20
  // rows (5 + 20 - 1), because the row coming in is then blank. Higher up, that row may hold text
  // the terminal does not have, so the view is redrawn from the mirror.
  if (region_ && top_ + view_rows_ - 1 == kOutputRows) {
    move_to(view_rows_ - 1, 0);
    output_ += scroll_up_;
    real_row_ = real_column_ = -1;
  } else {
    redraw_view();
  }
}

void TerminalConsole::cleared() {
  std::fill(mirror_.begin(), mirror_.end(), ' ');
  top_ = 1;
  output_ += clear_;
  // The clear capability also puts the cursor in the top left corner.
  real_row_ = 0;
  real_column_ = 0;
}

void TerminalConsole::signalled(Tone) { output_ += bell_; }

void TerminalConsole::cursor_moved(int row, int column) {
  model_row_ = row;
  model_column_ = column;
  // The window of a short terminal follows the cursor.
  if (row < top_) {
    top_ = row;
    redraw_view();
  } else if (row >= top_ + view_rows_) {
    // The smallest shift that shows the row: with 10 rows and top_ 1, a cursor on row 12 gives
    // top_ 3, so rows 3 to 12 are seen.
    top_ = row - view_rows_ + 1;
    redraw_view();
  }
}

void TerminalConsole::set_cursor_shape(CursorShape shape) {
  if (shape == shape_) return;
  shape_ = shape;
  switch (shape) {
    case CursorShape::Hidden: output_ += hide_; break;
    case CursorShape::Normal: output_ += show_; break;
    case CursorShape::Tall: output_ += tall_; break;
  }
}

void TerminalConsole::place_cursor() {
  int column = model_column_ - 1;
  // A cursor beyond the terminal's edge stands in the last column: on 30 columns, model column 35
  // becomes 29, counted from 0.
  if (column >= terminal_columns_) column = terminal_columns_ - 1;
  move_to(model_row_ - top_, column);
}

void TerminalConsole::write_out(const std::string& bytes) {
  // A terminal that is gone shows nothing any more; the run goes on.
  write_all(output_fd_, bytes.data(), bytes.size());
}

void TerminalConsole::flush() {
  if (!active_) return;
  place_cursor();
  if (output_.empty()) return;
  write_out(output_);
  output_.clear();
}

bool TerminalConsole::take_input(int timeout_ms) {
  if (ended_ || wait_for_input(input_fd_, timeout_ms) != InputWait::Ready) return false;
  char bytes[256];
  long count = read_available(input_fd_, bytes, sizeof bytes);
  if (count < 0) return false;
  if (count == 0) {
    ended_ = true;
    return false;
  }
  for (long i = 0; i < count; ++i) {
    // Taken out before decoding, so a break is noticed even while keys typed before it are unread.
    if (bytes[i] == '\x03') {
      set_break_notice();
    } else {
      pending_.push_back(bytes[i]);
    }
  }
  return true;
}

bool TerminalConsole::key_waiting() {
  flush();
  // Reads all that has arrived, so a Ctrl-C behind unread keys is seen. The end of input counts as
  // a waiting key, since read_key() then answers without waiting.
  while (take_input(0)) {
  }
  return !pending_.empty() || ended_;
}

// Keys in pending_ come before the end of input and before a break, so typed-ahead keys are still
// delivered. An empty Key means a break, a poll with no key, or a wait that ended without input.
Key TerminalConsole::read_key(KeyRead read) {
  for (;;) {
    if (!pending_.empty()) {
      DecodedKey decoded = decode_key(pending_, keys_, false);
      if (decoded.status == DecodedKey::Status::NeedMore) {
        flush();
        if (take_input(kEscapeWaitMs)) continue;
        // The rest did not come in time, so the bytes at hand are decoded as final.
        decoded = decode_key(pending_, keys_, true);
      }
      pending_.erase(0, decoded.consumed);
      // Bytes consumed without making a key are dropped, and the loop looks at what follows.
      if (decoded.status == DecodedKey::Status::Complete) return decoded.key;
      continue;
    }
    if (ended_) return Key{Key::Kind::InputEnded, 0};
    // The key poll never waits: what it saw may have been no key at all.
    if (break_notice.load() || read == KeyRead::Poll) return Key{};
    flush();
    if (wait_for_input(input_fd_, -1) != InputWait::Ready) return Key{};
    take_input(0);
  }
}

void TerminalConsole::restore() {
  // Both an explicit call and the destructor come here; only the first finds active_ set.
  if (!active_) return;
  place_cursor();
  output_ += terminfo_string("rmkx") + terminfo_string("csr", 0, terminal_rows_ - 1);
  real_row_ = real_column_ = -1;
  // Placed again because resetting the scroll region moves the cursor, and the shell is to go on
  // from where the program left it.
  place_cursor();
  output_ += show_ + terminfo_string("smam");
  write_out(output_);
  output_.clear();
  // Keys typed for the program and never read do not go on to the shell.
  tcsetattr(input_fd_, TCSAFLUSH, &original_modes_);
  // Disarmed only after the modes are back, so a signal during the steps above still restores the
  // terminal.
  disarm_fatal_signals();
  disarm_break_signal();
  terminfo_release();
  active_ = false;
}

}  // namespace dl::host
