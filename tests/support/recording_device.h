// A console device for tests: keys from a list, the events the screen model
// reports kept for inspection.
#pragma once

#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "host/console/console_device.h"
#include "services/screen_model.h"

namespace dl::testing {

host::Key character(int code);
host::Key extended(int scan);
// One character key a byte.
std::vector<host::Key> keys_of(const std::string& text);

class RecordingDevice : public host::ConsoleDevice {
 public:
  explicit RecordingDevice(int width = 80, host::Echo echo = host::Echo::Live)
      : width_(width), echo_(echo) {}

  void add_keys(const std::vector<host::Key>& more) {
    keys.insert(keys.end(), more.begin(), more.end());
  }

  int width() const override { return width_; }
  host::Echo echo() const override { return echo_; }
  void cell_written(int row, int column, unsigned char byte) override {
    ++cells_written;
    cells[{row, column}] = byte;
  }
  void line_ended() override { ++line_ends; }
  void scrolled() override { ++scrolls; }
  void cleared() override { ++clears; }
  void signalled(host::Tone tone) override { signals.push_back(tone); }
  void cursor_moved(int, int) override {}
  void set_cursor_shape(host::CursorShape shape) override { shapes.push_back(shape); }
  bool key_waiting() override { return !keys.empty(); }
  // The end of the list is the end of input.
  host::Key read_key(host::KeyRead) override;
  void flush() override { ++flushes; }
  void restore() override { ++restores; }

  std::deque<host::Key> keys;
  int cells_written = 0;
  std::map<std::pair<int, int>, unsigned char> cells;  // (row, column), as last written
  int line_ends = 0;
  int scrolls = 0;
  int clears = 0;
  int flushes = 0;
  int restores = 0;
  std::vector<host::Tone> signals;
  std::vector<host::CursorShape> shapes;

 private:
  int width_;
  host::Echo echo_;
};

// The text of a screen row, trailing blanks removed.
std::string row_text(const ScreenModel& screen, int row);

}  // namespace dl::testing
