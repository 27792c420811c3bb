// The console on a real terminal, through terminfo.
//
// The terminal's own screen is used, not the alternate screen, so the last
// screen stays visible after the run and every line that scrolls off the top
// goes into the terminal's history. Input is raw (terminal_keys.h; keypad
// transmit mode is switched on at start and off at the end). Output is sent at
// every line end and whenever 4 KB have gathered, so it is seen at once and
// never piles up.
//
// How the W by 25 screen sits on a terminal of any size: terminal_layout.h.
// A resize (SIGWINCH) is followed at the next output or wait for a key: the
// scroll region and the cursor are set for the new size and the screen is
// redrawn from the model. SIGTSTP, and Ctrl-Z typed, hand the terminal back
// (modes, scroll region, cursor, keypad) and stop; SIGCONT takes it again and
// redraws; a signal that ends the process hands it back first
// (terminal_signals.h).
//
// Glyphs are written in the locale's codeset (glyph_encoding.h). The cursor is
// hidden except while the line editor waits (civis, cnorm, and cvvis for insert
// mode). Signals are the terminal's bell.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"
#include "host/console/key_decoder.h"
#include "host/console/taken_terminal.h"
#include "host/console/terminal_layout.h"
#include "host/console/transcript.h"

namespace dl::host {

class TerminalConsole : public ConsoleDevice {
 public:
  // Null when terminfo does not know the terminal, it cannot address the
  // cursor, or its modes cannot be set; nothing is left changed then, and
  // `fds.owned` is still the caller's.
  static std::unique_ptr<TerminalConsole> open(TerminalFds fds, GlyphEncoding encoding,
                                               std::unique_ptr<Transcript> transcript = nullptr);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  int width() const override { return width_; }
  Echo echo() const override { return Echo::Live; }

  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override { line_end_pending_ = true; }
  void scrolled() override;
  void cleared() override;
  void signalled(Tone tone) override;
  void cursor_moved(int row, int column) override;
  void set_cursor_shape(CursorShape shape) override;

  bool key_waiting() override { return terminal_.key_waiting(); }
  Key read_key(KeyRead read) override { return terminal_.read_key(read); }

  void flush() override;
  void restore() override;
  ConsoleScreen* transcript() override { return terminal_.transcript(); }

 private:
  TerminalConsole(TerminalFds fds, GlyphEncoding encoding, std::unique_ptr<Transcript> transcript);
  bool start();
  std::vector<KeySequence> terminal_keys() const;

  // The terminal's size, from the terminal or else from terminfo.
  void measure();
  // Where the model sits on the terminal of the measured size, and the window
  // kept around the cursor.
  void lay_out();
  // The terminal's settings while the console has it: keypad, margins,
  // cursor shape, scroll region.
  std::string taken_settings() const;
  // What a signal sends before the terminal is handed back.
  void prepare_restore_bytes();
  // A resize or a continue, when one happened: the terminal set again and
  // the screen redrawn.
  void follow_events();

  unsigned char& mirror(int row, int column);
  // The terminal row (from 0) of a model cell; -1 when the window does not
  // show it.
  int terminal_row(int row, int column) const;
  // The terminal column (from 0) of a model column.
  int terminal_column(int column) const;
  bool unsafe_cell(int terminal_row, int terminal_column) const;
  void draw_cell(int row, int column);
  void draw_row(int row);
  void redraw();
  // The window's contents move up `rows` rows: the terminal scrolls them, the
  // rows leaving its top go into its history, and the last `drawn` rows of the
  // window are drawn.
  void shift_window(int rows, int drawn);
  // The terminal's cursor to a terminal row and column, from 0.
  void move_to(int row, int column);
  void place_cursor();
  void put(std::string_view bytes) { terminal_.put(bytes); }

  TakenTerminal terminal_;

  TerminalSize size_;
  int width_ = 80;
  ScrollRegion region_ = ScrollRegion::None;
  TerminalLayout layout_;
  int top_ = 1;             // the model row on the window's first row
  bool autowrap_ = true;    // am: writing the last column moves to the next row
  bool late_wrap_ = false;  // xenl: ... only when the next character comes

  std::string clear_;
  std::string scroll_up_;
  std::string clear_line_;
  std::string clear_below_;
  std::string hide_;
  std::string show_;
  std::string tall_;
  std::string bell_;
  std::string keypad_on_;
  std::string keypad_off_;
  std::string margins_off_;
  std::string margins_on_;

  std::vector<unsigned char> mirror_;
  int model_row_ = 1;
  int model_column_ = 1;
  int real_row_ = -1;  // where the terminal's cursor is; -1 when not known
  int real_column_ = -1;
  // A folded row's last column was just written: the next character of the
  // row goes to the start of `wrap_row_` by the terminal's own wrap.
  bool wrap_next_ = false;
  int wrap_row_ = -1;
  CursorShape shape_ = CursorShape::Hidden;
  bool line_end_pending_ = false;
};

}  // namespace dl::host
