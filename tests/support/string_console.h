// A console for in-process tests: keys from a byte string, read as a script's
// input (host/console/script_keys.h), the screen as the plain transcript
// script mode writes (host/console/transcript.h), appended to a string. The
// input has ended once the string is read: a whole dialogue runs without a
// descriptor.
//   std::string transcript;
//   test::StringConsole device("CD\nF\n", &transcript);
//   Console console(device);
#pragma once

#include <string>

#include "host/console/console_device.h"
#include "host/console/glyph_encoding.h"
#include "host/console/script_keys.h"

namespace dl::test {

// The transcript appended to `*text`: each character its UTF-8 glyph, each
// line end "\n"; 80 columns, each reply once as finally edited.
class StringTranscript : public host::ConsoleScreen {
 public:
  explicit StringTranscript(std::string* text);

  int width() const override { return 80; }
  host::Echo echo() const override { return host::Echo::FinalLine; }
  void cell_written(int row, int column, unsigned char byte) override;
  void line_ended() override { text_->push_back('\n'); }
  void scrolled() override {}
  void cleared() override {}
  void signalled(host::Tone) override {}
  void cursor_moved(int, int) override {}
  void set_cursor_shape(host::CursorShape) override {}
  void flush() override {}

 private:
  std::string* text_;
  host::GlyphEncoding encoding_;
};

class StringConsole : public host::ConsoleDevice {
 public:
  StringConsole(std::string input, std::string* transcript);

  int width() const override { return screen_.width(); }
  host::Echo echo() const override { return screen_.echo(); }
  void cell_written(int row, int column, unsigned char byte) override {
    screen_.cell_written(row, column, byte);
  }
  void line_ended() override { screen_.line_ended(); }
  void scrolled() override {}
  void cleared() override {}
  void signalled(host::Tone) override {}
  void cursor_moved(int, int) override {}
  void set_cursor_shape(host::CursorShape) override {}

  bool key_waiting() override { return keys_.waiting(); }
  host::Key read_key(host::KeyRead read) override;

  void flush() override {}
  void restore() override {}

 private:
  StringTranscript screen_;
  host::ScriptKeys keys_;
};

}  // namespace dl::test
