#include "services/console.h"

#include <chrono>
#include <new>
#include <optional>
#include <string>

#include "base/failure.h"
#include "host/console/console_device.h"
#include "host/signals/break_notice.h"
#include "services/line_editor.h"
#include "services/reply_rules.h"
#include "services/screen_model.h"

namespace dl {
namespace {

using host::Key;

// The console number form: a blank or "-", the digits, one trailing blank.
//   53 => " 53 "   -7 => "-7 "   0 => " 0 "   1170 => " 1170 "
TextValue number_form(int value) {
  long long magnitude = value < 0 ? -static_cast<long long>(value) : value;
  TextValue form(1, value < 0 ? '-' : ' ');
  form += std::to_string(magnitude);
  form += ' ';
  return form;
}

// The keyboard as the line editor and the keyboard device read it: the break
// notice first, then the device's keys.
class DeviceKeys : public KeyInput {
 public:
  explicit DeviceKeys(host::ConsoleDevice& device) : device_(device) {}

  Key wait_key(host::CursorShape shape) override {
    for (;;) {
      if (take_break_notice()) return Key{Key::Kind::Break, 0};
      device_.set_cursor_shape(shape);
      Key key = device_.read_key(host::KeyRead::Line);
      // A break that arrived while the device waited comes before its key.
      if (take_break_notice()) return Key{Key::Kind::Break, 0};
      if (key.kind != Key::Kind::None) return key;
    }
  }

 private:
  host::ConsoleDevice& device_;
};

// The console raises no code of its own; running out of memory while it works
// is the one thing that can fail, and becomes "Out of string space".
template <typename Body>
decltype(auto) guarded(Body&& body) {
  return guard_memory(kOutOfStringSpace, body);
}

}  // namespace

struct Console::State {
  explicit State(host::ConsoleDevice& console_device)
      : device(console_device), screen(console_device), keys(console_device) {
    if (host::ConsoleScreen* beside = console_device.transcript()) transcript.emplace(*beside);
  }

  // The screen, then the transcript when there is one.
  template <typename Write>
  void both(Write&& write) {
    write(screen);
    if (transcript) write(*transcript);
  }

  void flush() {
    device.flush();
    if (host::ConsoleScreen* beside = device.transcript()) beside->flush();
  }

  host::ConsoleDevice& device;
  ScreenModel screen;
  std::optional<ScreenModel> transcript;
  DeviceKeys keys;

  // Where the count of line_with_count() stands: row 0 when there is none.
  // The row is the one it had after `count_scrolls` scrolls.
  int count_row = 0;
  int count_column = 0;
  int count_scrolls = 0;
  std::optional<std::chrono::steady_clock::time_point> count_shown;
};

Console::Console(host::ConsoleDevice& device) : state_(std::make_unique<State>(device)) {}

Console::~Console() = default;

void Console::prepare() {
  state_->both([](ScreenModel& screen) { screen.clear(); });
  state_->flush();
}

void Console::text(const TextValue& text) {
  guarded([&] { state_->both([&](ScreenModel& screen) { screen.write_item(text); }); });
  state_->flush();
}

void Console::line(const TextValue& text) {
  guarded([&] {
    state_->both([&](ScreenModel& screen) {
      screen.write_item(text);
      screen.line_end();
    });
  });
  state_->flush();
}

void Console::number(int value) {
  guarded([&] {
    TextValue form = number_form(value);
    state_->both([&](ScreenModel& screen) { screen.write_item(form); });
  });
  state_->flush();
}

void Console::end_line() {
  state_->both([](ScreenModel& screen) { screen.line_end(); });
  state_->flush();
}

void Console::report_line(const TextValue& text) {
  guarded([&] {
    state_->both([&](ScreenModel& screen) {
      screen.write_data_item(text);
      screen.line_end();
    });
  });
}

// A line end, "*Break*" at the start of a row, then program end.
void Console::end_by_break(int status) {
  state_->both([](ScreenModel& screen) {
    screen.line_end();
    screen.write_bytes("*Break*");
  });
  program_end(
      {.status = status, .how = status == kExitInputEnded ? RunEnd::AnswersRanOut : RunEnd::Break});
}

void Console::line_with_count(const TextValue& text) {
  guarded([&] {
    ScreenModel& screen = state_->screen;
    screen.write_item(text);
    ScreenPosition end = screen.cursor();
    // A text that filled its row leaves no room after it.
    state_->count_row = end.column > 1 ? end.row : 0;
    state_->count_column = end.column;
    state_->count_scrolls = screen.scroll_count();
    state_->count_shown.reset();
    screen.line_end();
    if (state_->transcript) {
      state_->transcript->write_item(text);
      state_->transcript->line_end();
    }
  });
  state_->flush();
}

void Console::update_count(int value, CountUpdate update) {
  State& state = *state_;
  if (state.device.echo() != host::Echo::Live || state.count_row == 0) return;
  auto now = std::chrono::steady_clock::now();
  if (update == CountUpdate::Paced && state.count_shown &&
      now - *state.count_shown < std::chrono::milliseconds(100)) {
    return;
  }
  state.count_shown = now;
  int row = state.count_row - (state.screen.scroll_count() - state.count_scrolls);
  if (row < 1) return;
  guarded([&] {
    TextValue form = number_form(value);
    for (int i = 0; i < length(form) && state.count_column + i <= state.screen.width(); ++i) {
      state.screen.set_cell(row, state.count_column + i, static_cast<unsigned char>(form[i]));
    }
  });
  state.device.flush();
}

TextValue Console::prompted_input(const TextValue& prompt) {
  ScreenModel& screen = state_->screen;
  return guarded([&]() -> TextValue {
    for (;;) {
      state_->both([&](ScreenModel& each) { each.write_bytes(prompt); });
      EditedLine edited = edit_line(screen, state_->keys, state_->device.echo());
      state_->device.set_cursor_shape(host::CursorShape::Hidden);
      // The transcript shows the line once, as it was finally edited.
      if (state_->transcript) {
        for (char byte : edited.text)
          state_->transcript->put_glyph(static_cast<unsigned char>(byte));
      }
      if (edited.end == LineEnd::Break) end_by_break(kExitNormal);
      if (edited.end == LineEnd::InputEnded) end_by_break(kExitInputEnded);
      state_->both([](ScreenModel& each) { each.line_end(); });
      if (std::optional<TextValue> reply = reply_value(edited.text)) return *reply;
      state_->both([](ScreenModel& each) {
        each.write_bytes("?Redo from start");
        each.line_end();
      });
    }
  });
}

TextValue Console::key_poll() {
  if (take_break_notice()) return TextValue(1, '\x03');
  // The device may meet a break key among the waiting bytes.
  bool waiting = state_->device.key_waiting();
  if (take_break_notice()) return TextValue(1, '\x03');
  if (!waiting) return TextValue();
  Key key = state_->device.read_key(host::KeyRead::Poll);
  if (take_break_notice()) return TextValue(1, '\x03');
  switch (key.kind) {
    case Key::Kind::Character: return TextValue(1, static_cast<char>(key.code));
    case Key::Kind::Extended: return TextValue{'\0', static_cast<char>(key.code)};
    case Key::Kind::InputEnded: end_by_break(kExitInputEnded);
    case Key::Kind::None:
    case Key::Kind::Break: break;
  }
  return TextValue();
}

int Console::read_character() {
  for (;;) {
    Key key = state_->keys.wait_key(host::CursorShape::Hidden);
    switch (key.kind) {
      case Key::Kind::Break: end_by_break(kExitNormal);
      case Key::Kind::InputEnded: end_by_break(kExitInputEnded);
      case Key::Kind::Character:
        if (key.code == host::key_code::kCtrlC) end_by_break(kExitNormal);
        return key.code;
      case Key::Kind::Extended:
      case Key::Kind::None: break;
    }
  }
}

int Console::width() const { return state_->screen.width(); }

int Console::column_count() const { return state_->screen.column_count(); }

void Console::program_end(const ProgramEnd& end) {
  // The end comes whatever happens to its line end: a failure to report now
  // would have no handler left to end the run.
  try {
    state_->both([](ScreenModel& screen) { screen.line_end(); });
  } catch (const std::bad_alloc&) {
  }
  state_->flush();
  throw end;
}

void Console::restore() {
  state_->flush();
  state_->device.restore();
}

}  // namespace dl
