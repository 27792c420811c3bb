/*
 * Turns the first bytes of pending terminal input into one key, a request for more bytes, or a
 * count of bytes to discard. decode_key tries the terminal's own table first, then picks the CSI,
 * SS3 or UTF-8 reader by the leading bytes; the first two share letter_key and with_modifiers. No
 * state is kept between calls: after NeedMore the caller must pass the same bytes again, with more
 * behind them or with final set, which forces a decision.
 */
#include "host/console/key_decoder.h"

#include "base/cp437.h"

namespace dl::host {
namespace {

using Status = DecodedKey::Status;

using namespace scan_code;

DecodedKey complete(std::size_t consumed, Key key) { return {Status::Complete, consumed, key}; }
DecodedKey need_more() { return {Status::NeedMore, 0, Key{}}; }
DecodedKey dropped(std::size_t consumed) { return {Status::Dropped, consumed, Key{}}; }
DecodedKey character(std::size_t consumed, int code) {
  return complete(consumed, Key{Key::Kind::Character, code});
}
DecodedKey extended(std::size_t consumed, int scan) {
  return complete(consumed, Key{Key::Kind::Extended, scan});
}
// Takes the ESC byte alone, so the rest of an unfinished sequence is decoded as keys of its own on
// later calls.
DecodedKey lone_escape() { return character(1, key_code::kEsc); }

// The PC code of a key held with modifiers. xterm sends the modifiers as
// 1 + (1 Shift, 2 Alt, 4 Ctrl).
int with_modifiers(int scan, int modifier) {
  // Subtracting 1 leaves the bit set: 5 gives 4, Ctrl alone. When several are held, Ctrl wins over
  // Alt and Alt over Shift, so 6 (Ctrl and Shift) on F3 gives kCtrlF1 + 2.
  int bits = modifier - 1;
  if (bits <= 0) return scan;
  bool shift = bits & 1;
  bool alt = bits & 2;
  bool ctrl = bits & 4;
  if (scan >= kF1 && scan <= kF10) {
    int offset = scan - kF1;
    if (ctrl) return kCtrlF1 + offset;
    if (alt) return kAltF1 + offset;
    if (shift) return kShiftF1 + offset;
  }
  if (scan == kF11 || scan == kF12) {
    int offset = scan - kF11;
    if (ctrl) return kCtrlF11 + offset;
    if (alt) return kAltF11 + offset;
    if (shift) return kShiftF11 + offset;
  }
  // Beyond the function keys only Ctrl has codes here; Shift or Alt with an arrow falls through to
  // the plain code.
  if (ctrl) {
    switch (scan) {
      case kEnd: return kCtrlEnd;
      case kHome: return kCtrlHome;
      case kLeft: return kCtrlLeft;
      case kRight: return kCtrlRight;
      case kPgUp: return kCtrlPgUp;
      case kPgDn: return kCtrlPgDn;
      case kUp: return kCtrlUp;
      case kDown: return kCtrlDown;
      case kIns: return kCtrlIns;
      case kDel: return kCtrlDel;
    }
  }
  return scan;
}

// ESC [ n ~
int tilde_key(int number) {
  switch (number) {
    case 1:
    case 7: return kHome;
    case 2: return kIns;
    case 3: return kDel;
    case 4:
    case 8: return kEnd;
    case 5: return kPgUp;
    case 6: return kPgDn;
    case 23: return kF11;
    case 24: return kF12;
  }
  // The numbering skips 16, hence two ranges: 15 gives kF1 + 4 (F5) and 17 gives kF1 + 5 (F6).
  if (number >= 11 && number <= 15) return kF1 + number - 11;
  if (number >= 17 && number <= 21) return kF1 + 5 + number - 17;
  return -1;
}

// ESC [ x and ESC O x
int letter_key(char letter) {
  switch (letter) {
    case 'A': return kUp;
    case 'B': return kDown;
    case 'C': return kRight;
    case 'D': return kLeft;
    case 'H': return kHome;
    case 'F': return kEnd;
    case 'P': return kF1;
    case 'Q': return kF1 + 1;
    case 'R': return kF1 + 2;
    case 'S': return kF1 + 3;
  }
  return -1;
}

// "1;5" => {1, 5}; false when a parameter is not a plain number.
bool parse_parameters(std::string_view text, std::vector<int>& numbers) {
  numbers.clear();
  int value = 0;
  bool any = false;
  for (char c : text) {
    if (c == ';') {
      // An omitted parameter counts as 1, so ";5" gives {1, 5}.
      numbers.push_back(any ? value : 1);
      value = 0;
      any = false;
    } else if (c >= '0' && c <= '9') {
      // Further digits are ignored once the value has four, so a long run cannot overflow the int.
      if (value < 1000) value = value * 10 + (c - '0');
      any = true;
    } else {
      return false;
    }
  }
  // Empty text leaves the list empty, which is how control_sequence recognises a bare ESC [ Z.
  if (any || !numbers.empty()) numbers.push_back(any ? value : 1);
  return true;
}

DecodedKey control_sequence(std::string_view pending, bool final) {
  std::size_t at = 2;
  if (at == pending.size()) return final ? lone_escape() : need_more();
  if (pending[at] == '[') {
    // The Linux console's F1-F5.
    if (pending.size() < 4) return final ? lone_escape() : need_more();
    char letter = pending[3];
    if (letter >= 'A' && letter <= 'E') return extended(4, kF1 + letter - 'A');
    return dropped(4);
  }
  while (at < pending.size() && pending[at] >= 0x30 && pending[at] <= 0x3F) ++at;
  std::size_t parameters_end = at;
  while (at < pending.size() && pending[at] >= 0x20 && pending[at] <= 0x2F) ++at;
  if (at == pending.size()) return final ? lone_escape() : need_more();
  unsigned char last = static_cast<unsigned char>(pending[at]);
  // A broken sequence is dropped; the byte that broke it is read on its own.
  if (last < 0x40 || last > 0x7E) return dropped(at);
  std::size_t length = at + 1;
  if (parameters_end != at) return dropped(length);

  std::vector<int> numbers;
  if (!parse_parameters(pending.substr(2, parameters_end - 2), numbers)) return dropped(length);
  // ESC [ 1;5F yields first 1 and modifier 5, then kEnd and finally kCtrlEnd; a sequence without
  // parameters, such as ESC [ A, yields 1 and 1, the unmodified key.
  int first = numbers.empty() ? 1 : numbers[0];
  int modifier = numbers.size() > 1 ? numbers[1] : 1;
  int scan = -1;
  switch (last) {
    case '~': scan = tilde_key(first); break;
    case '^':  // rxvt: Ctrl
      scan = tilde_key(first);
      modifier = 5;
      break;
    case '$':  // rxvt: Shift
      scan = tilde_key(first);
      modifier = 2;
      break;
    case '@':  // rxvt: Ctrl and Shift
      scan = tilde_key(first);
      modifier = 6;
      break;
    case 'Z':
      if (numbers.empty()) return extended(length, kShiftTab);
      break;
    default: scan = letter_key(static_cast<char>(last)); break;
  }
  // Dropping the whole sequence keeps its bytes from turning up as typed characters.
  if (scan < 0) return dropped(length);
  return extended(length, with_modifiers(scan, modifier));
}

DecodedKey single_shift(std::string_view pending, bool final) {
  std::size_t at = 2;
  while (at < pending.size() && pending[at] >= '0' && pending[at] <= '9') ++at;
  if (at == pending.size()) return final ? lone_escape() : need_more();
  // Only the last digit before the letter counts: ESC O 5 P has modifier 5 and gives kCtrlF1.
  int modifier = at > 2 ? pending[at - 1] - '0' : 1;
  int scan = letter_key(pending[at]);
  if (scan < 0) return dropped(at + 1);
  return extended(at + 1, with_modifiers(scan, modifier));
}

DecodedKey utf8_character(std::string_view pending, bool final) {
  unsigned char lead = static_cast<unsigned char>(pending[0]);
  std::size_t length;
  char32_t code_point;
  // C2 is the lowest lead accepted because C0 and C1 could only encode ASCII the long way, and
  // leads above F4 pass U+10FFFF. Those and stray continuation bytes are dropped singly.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code_point = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code_point = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code_point = lead & 0x07;
  } else {
    return dropped(1);
  }
  for (std::size_t i = 1; i < length; ++i) {
    if (i == pending.size()) return final ? dropped(i) : need_more();
    unsigned char next = static_cast<unsigned char>(pending[i]);
    if ((next & 0xC0) != 0x80) return dropped(i);
    // For é, bytes C3 A9: 3 shifted left by 6 is 192, and 0x29 makes it 233, U+00E9, which becomes
    // byte 130.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  int byte = cp437_byte(code_point);
  if (byte < 0) return dropped(length);
  return character(length, byte);
}

}  // namespace

DecodedKey decode_key(std::string_view pending, const std::vector<KeySequence>& table, bool final) {
  const KeySequence* match = nullptr;
  bool longer = false;
  for (const KeySequence& entry : table) {
    const std::string& bytes = entry.bytes;
    // An empty entry would match everything and consume nothing; a lone ESC entry would match the
    // start of every escape sequence.
    if (bytes.empty() || (bytes[0] == key_code::kEsc && bytes.size() < 2)) continue;
    if (pending.substr(0, bytes.size()) == bytes) {
      if (match == nullptr || bytes.size() > match->bytes.size()) match = &entry;
    } else if (bytes.size() > pending.size() && bytes.compare(0, pending.size(), pending) == 0) {
      longer = true;
    }
  }
  // Waiting takes precedence over a match already found, since a longer entry may still fit; with
  // final set the longest complete match is used.
  if (longer && !final) return need_more();
  if (match != nullptr) return complete(match->bytes.size(), match->key);

  unsigned char first = static_cast<unsigned char>(pending[0]);
  if (first == key_code::kEsc) {
    if (pending.size() == 1) return final ? lone_escape() : need_more();
    if (pending[1] == '[') return control_sequence(pending, final);
    if (pending[1] == 'O') return single_shift(pending, final);
    // Esc typed and the next key soon after: the line editor's Esc, then that
    // key on its own.
    return lone_escape();
  }
  if (first == 0x7F || first == 0x08) return character(1, key_code::kBackspace);
  if (first == 0x00) return extended(1, kCtrlAt);
  if (first < 0x80) return character(1, first);
  return utf8_character(pending, final);
}

}  // namespace dl::host
