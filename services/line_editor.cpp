/*
 * Edits one line in a loop that takes a key, changes the line and the cursor index, and then
 * redraws from the place of the change. Screen places are not stored for each character: they are
 * computed from the place of character 0, which has to move up whenever the screen scrolls.
 * Without live echo the same editing runs on the line alone, and the drawing steps return at once
 * until the finished line is written.
 */
#include "services/line_editor.h"

#include <algorithm>
#include <cassert>

namespace dl {
namespace {

using host::Key;
namespace key_code = host::key_code;
namespace scan_code = host::scan_code;

// The control codes the editor refuses: Ctrl-B, Ctrl-F, LF, Ctrl-K, Ctrl-L and
// the cursor controls 30 and 31.
constexpr int kRefusedControls[] = {2, 6, 10, 11, 12, 30, 31};

bool refused_control(int code) {
  for (int refused : kRefusedControls) {
    if (code == refused) return true;
  }
  return false;
}

class LineEditor {
 public:
  LineEditor(ScreenModel& screen, host::Echo echo)
      : screen_(screen), live_(echo == host::Echo::Live), anchor_(screen.cursor()) {}

  EditedLine run(KeyInput& keys) {
    for (;;) {
      // The shape is chosen anew for each key, so switching insert mode needs no redraw.
      Key key = keys.wait_key(insert_ ? host::CursorShape::Tall : host::CursorShape::Normal);
      switch (key.kind) {
        case Key::Kind::None: break;
        case Key::Kind::Break: return finish(LineEnd::Break);
        case Key::Kind::InputEnded: return finish(LineEnd::InputEnded);
        case Key::Kind::Extended: extended_key(key.code); break;
        case Key::Kind::Character:
          // Enter and Ctrl-C are taken here, before character_key could put their codes into the
          // line.
          if (key.code == key_code::kEnter) return finish(LineEnd::Enter);
          if (key.code == key_code::kCtrlC) return finish(LineEnd::Break);
          character_key(key.code);
          break;
      }
    }
  }

 private:
  int length() const { return static_cast<int>(line_.size()); }

  // Where character `index` of the line stands on the screen.
  ScreenPosition position(int index) const {
    // With a width of 80 and character 0 in column 75, index 10 has offset 84 and stands one row
    // lower in column 5.
    int width = screen_.width();
    int offset = anchor_.column - 1 + index;
    return {anchor_.row + offset / width, offset % width + 1};
  }

  void character_key(int code) {
    if (refused_control(code)) {
      refuse();
      return;
    }
    switch (code) {
      case key_code::kBackspace:
        insert_ = false;
        if (index_ > 0) {
          --index_;
          line_.erase(index_, 1);
          redraw(index_, length());
        }
        return;
      case key_code::kCtrlE: erase_to_end(); return;
      case key_code::kCtrlR: insert_ = !insert_; return;
      case key_code::kEsc:
        insert_ = false;
        index_ = 0;
        line_.clear();
        // An empty range draws no glyph, but the cells of the old line are still blanked, up to
        // shown_.
        redraw(0, 0);
        return;
      case key_code::kTab: tab(); return;
      default:
        if (!type(static_cast<char>(code))) refuse();
        return;
    }
  }

  void extended_key(int scan) {
    switch (scan) {
      case scan_code::kLeft:
        insert_ = false;
        if (index_ > 0) --index_;
        place_cursor();
        return;
      case scan_code::kRight:
        insert_ = false;
        if (index_ < length()) ++index_;
        place_cursor();
        return;
      case scan_code::kEnd:
        insert_ = false;
        index_ = length();
        place_cursor();
        return;
      case scan_code::kCtrlEnd: erase_to_end(); return;
      case scan_code::kIns: insert_ = !insert_; return;
      case scan_code::kDel:
        insert_ = false;
        if (index_ < length()) {
          line_.erase(index_, 1);
          redraw(index_, length());
        }
        return;
      default: refuse(); return;
    }
  }

  void erase_to_end() {
    insert_ = false;
    line_.resize(index_);
    redraw(index_, index_);
  }

  void tab() {
    // Column 14 gives 8 - 13 % 8 = 3 blanks, and column 9 gives 8. The count is fixed before
    // typing, since each blank moves the cursor.
    int blanks = 8 - (position(index_).column - 1) % 8;
    for (int i = 0; i < blanks; ++i) {
      if (!type(' ')) {
        refuse();
        return;
      }
    }
  }

  // False when the character would make the line too long.
  bool type(char byte) {
    int first = index_;
    if (insert_) {
      if (length() >= kMaxReplyLength) return false;
      line_.insert(line_.begin() + index_, byte);
      ++index_;
      // Inserting shifts the whole tail, so it is drawn again to the end; overwriting changes one
      // cell.
      redraw(first, length());
    } else {
      // Overwriting inside a full line keeps its length, so here only appending meets the limit.
      if (index_ == length()) {
        if (length() >= kMaxReplyLength) return false;
        line_.push_back(byte);
      } else {
        line_[index_] = byte;
      }
      ++index_;
      redraw(first, index_);
    }
    return true;
  }

  void refuse() { screen_.signal(host::Tone::Refusal); }

  // Shows characters [from, to) of the line, blanks the cells the line no
  // longer covers, and puts the cursor at the editing place.
  void redraw(int from, int to) {
    if (!live_) return;
    int scrolls = screen_.scroll_count();
    if (from < to) {
      screen_.move_cursor(position(from));
      for (int i = from; i < to; ++i) screen_.put_glyph(static_cast<unsigned char>(line_[i]));
    }
    // A glyph in column W of row 24 scrolls the screen, the line with it.
    anchor_.row -= screen_.scroll_count() - scrolls;
    // Deleting B from "ABCD" leaves length 3 while shown_ is still 4, so the cell of index 3 is
    // blanked and shown_ drops to 3.
    shown_ = std::max(shown_, to);
    for (int i = length(); i < shown_; ++i) {
      ScreenPosition cell = position(i);
      screen_.set_cell(cell.row, cell.column, ' ');
    }
    shown_ = std::min(shown_, length());
    place_cursor();
  }

  void place_cursor() {
    if (!live_) return;
    // The place after the last character may lie below the output area; scrolling brings it back,
    // and character 0 goes up with each scroll.
    while (position(index_).row > ScreenModel::kOutputRows) {
      screen_.scroll();
      --anchor_.row;
    }
    assert(position(index_).row >= 1);
    screen_.move_cursor(position(index_));
  }

  EditedLine finish(LineEnd end) {
    if (live_) {
      index_ = length();
      place_cursor();
    } else {
      // Nothing has been drawn so far, so the line goes out once, as finally edited, on a break as
      // well as on Enter.
      for (char byte : line_) screen_.put_glyph(static_cast<unsigned char>(byte));
    }
    return {line_, end};
  }

  ScreenModel& screen_;
  bool live_;
  ScreenPosition anchor_;  // where character 0 stands
  TextValue line_;
  int index_ = 0;  // the cursor, 0 to the line's length
  int shown_ = 0;  // characters of the line that have cells on the screen
  bool insert_ = false;
};

}  // namespace

EditedLine edit_line(ScreenModel& screen, KeyInput& keys, host::Echo echo) {
  LineEditor editor(screen, echo);
  return editor.run(keys);
}

}  // namespace dl
