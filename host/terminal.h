// The console on a real terminal, through terminfo.
//
// The terminal's own screen is used, not the alternate screen, so the last
// screen stays visible after the run. Input is raw; keys are decoded by
// key_decoder.h from the sequences terminfo lists (keypad transmit mode is
// switched on at start and off at the end) and the common CSI/SS3 forms.
// Ctrl-C, as byte 3 or as SIGINT, only sets the break notice.
//
// How the 80 (or 40) by 25 screen sits on the terminal:
//   W                 80; 40 when the terminal is narrower than 80 at start;
//                     columns beyond the terminal's width are not shown
//   25 rows or more   model rows 1-25 on terminal rows 1-25; rows 1-24 are the
//                     scroll region, so row 25 and the rows below stay blank
//   24 rows or fewer  row 25 (always blank) is not shown; the output area is
//                     seen through the terminal's rows, a window that follows
//                     the cursor and is redrawn when it moves
// The size is taken at start; a later resize is not followed.
//
// The cursor is hidden except while the line editor waits (civis, cnorm, and
// cvvis for insert mode). Signals are the terminal's bell. Every way out of the
// run restores the terminal: restore() at the end, and for every signal that
// ends the process a cleanup (fatal_signals.h) that writes a prepared restore
// sequence and the saved modes before the signal takes its default action.
#pragma once

#include <termios.h>

#include <memory>
#include <string>
#include <vector>

#include "host/console_device.h"
#include "host/key_decoder.h"

namespace dl::host {

class TerminalConsole : public ConsoleDevice {
 public:
  // Null when terminfo does not know the terminal, it cannot address the
  // cursor, or its modes cannot be read.
  static std::unique_ptr<TerminalConsole> open(int input_fd, int output_fd);
  ~TerminalConsole() override;
  TerminalConsole(const TerminalConsole&) = delete;
  TerminalConsole& operator=(const TerminalConsole&) = delete;

  int width() const override { return width_; }
  Echo echo() const override { return Echo::Live; }

  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override {}
  void scrolled() override;
  void cleared() override;
  void signalled(Tone tone) override;
  void cursor_moved(int row, int column) override;
  void set_cursor_shape(CursorShape shape) override;

  bool key_waiting() override;
  Key read_key(KeyRead read) override;

  void flush() override;
  void restore() override;

 private:
  TerminalConsole(int input_fd, int output_fd);
  bool start();
  std::vector<KeySequence> terminal_keys() const;

  unsigned char& mirror(int row, int column);
  void draw_cell(int row, int column);
  void redraw_view();
  // The terminal's cursor to a terminal row and column, from 0.
  void move_to(int row, int column);
  void place_cursor();
  // Reads what arrives within `timeout_ms`; false when nothing did.
  bool take_input(int timeout_ms);
  void write_out(const std::string& bytes);

  int input_fd_;
  int output_fd_;
  termios original_modes_{};
  bool active_ = false;

  int terminal_rows_ = 24;
  int terminal_columns_ = 80;
  int width_ = 80;
  int view_rows_ = 24;  // rows of the output area the terminal shows
  int top_ = 1;         // the model row on the terminal's first row
  bool region_ = false;
  bool last_cell_safe_ = true;  // writing the last column does not scroll

  std::string clear_;
  std::string scroll_up_;
  std::string hide_;
  std::string show_;
  std::string tall_;
  std::string bell_;

  std::vector<unsigned char> mirror_;
  std::string output_;
  int model_row_ = 1;
  int model_column_ = 1;
  int real_row_ = -1;  // where the terminal's cursor is; -1 when not known
  int real_column_ = -1;
  CursorShape shape_ = CursorShape::Hidden;

  std::vector<KeySequence> keys_;
  std::string pending_;
  bool ended_ = false;
};

}  // namespace dl::host
