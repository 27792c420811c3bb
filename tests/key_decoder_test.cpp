/*
 * Feeds byte strings to decode_key and checks the key, the status and how many bytes were used.
 * Each call looks at the front of the pending input, so the consumed count decides what the next
 * call will see. The tests cover complete keys, sequences cut short, sequences that mean no key,
 * and the precedence of the terminal's own table over the built-in meanings.
 */
#include "host/console/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl::host {
namespace {

using namespace scan_code;

Key ext(int scan) { return Key{Key::Kind::Extended, scan}; }
Key chr(int code) { return Key{Key::Kind::Character, code}; }

// What tmux-256color's entry lists, among others.
const std::vector<KeySequence> kTmuxKeys = {
    {"\x1bOA", ext(kUp)},         {"\x1bOD", ext(kLeft)}, {"\x1b[4~", ext(kEnd)},
    {"\x1b[1;5F", ext(kCtrlEnd)}, {"\x1bOP", ext(kF1)},   {"\x7f", chr(key_code::kBackspace)},
};

TEST(KeyDecoder, CompleteKeys) {
  struct Case {
    std::string bytes;
    Key key;
    std::size_t consumed;
  };
  // Only the first key is taken: "ab" gives a and uses one byte, leaving b. A UTF-8 character
  // becomes its code page 437 code, so the two bytes of é give 0x82. In a sequence such as
  // "\x1b[15;5~" the 5 after the semicolon marks Ctrl, turning F5 into kCtrlF1 + 4.
  const Case cases[] = {
      {"a", chr('a'), 1},
      {"ab", chr('a'), 1},
      {"\r", chr(key_code::kEnter), 1},
      {"\t", chr(key_code::kTab), 1},
      {"\x7f", chr(key_code::kBackspace), 1},
      {"\x08", chr(key_code::kBackspace), 1},
      {std::string(1, '\0'), ext(kCtrlAt), 1},
      {"\xc3\xa9", chr(0x82), 2},      // é
      {"\xe2\x98\xba", chr(0x01), 3},  // ☺
      {"\x1bOA", ext(kUp), 3},
      {"\x1b[A", ext(kUp), 3},
      {"\x1b[B", ext(kDown), 3},
      {"\x1b[C", ext(kRight), 3},
      {"\x1b[D", ext(kLeft), 3},
      {"\x1bOD"
       "x",
       ext(kLeft), 3},
      {"\x1b[H", ext(kHome), 3},
      {"\x1bOH", ext(kHome), 3},
      {"\x1b[1~", ext(kHome), 4},
      {"\x1b[7~", ext(kHome), 4},
      {"\x1b[F", ext(kEnd), 3},
      {"\x1bOF", ext(kEnd), 3},
      {"\x1b[4~", ext(kEnd), 4},
      {"\x1b[8~", ext(kEnd), 4},
      {"\x1b[2~", ext(kIns), 4},
      {"\x1b[3~", ext(kDel), 4},
      {"\x1b[5~", ext(kPgUp), 4},
      {"\x1b[6~", ext(kPgDn), 4},
      {"\x1bOP", ext(kF1), 3},
      {"\x1bOS", ext(kF1 + 3), 3},
      {"\x1b[11~", ext(kF1), 5},
      {"\x1b[15~", ext(kF1 + 4), 5},
      {"\x1b[17~", ext(kF1 + 5), 5},
      {"\x1b[21~", ext(kF10), 5},
      {"\x1b[23~", ext(kF11), 5},
      {"\x1b[24~", ext(kF12), 5},
      {"\x1b[[A", ext(kF1), 4},
      {"\x1b[[E", ext(kF1 + 4), 4},
      {"\x1b[1;5F", ext(kCtrlEnd), 6},
      {"\x1b[4;5~", ext(kCtrlEnd), 6},
      {"\x1b[8^", ext(kCtrlEnd), 4},
      {"\x1b[1;5D", ext(kCtrlLeft), 6},
      {"\x1b[1;5C", ext(kCtrlRight), 6},
      {"\x1b[1;5H", ext(kCtrlHome), 6},
      {"\x1b[1;2P", ext(kShiftF1), 6},
      {"\x1b[15;5~", ext(kCtrlF1 + 4), 7},
      {"\x1b[1;2A", ext(kUp), 6},  // Shift-Up: the PC has no code of its own
      {"\x1b[Z", ext(kShiftTab), 3},
      {"\033CD", chr(key_code::kEsc), 1},  // Esc typed fast before a letter is still Esc
      {"\x1b.", chr(key_code::kEsc), 1},
      {"\0331", chr(key_code::kEsc), 1},
      {"\x1b\r", chr(key_code::kEsc), 1},  // Esc, then Enter on its own
      {"\x1b\x1b[A", chr(key_code::kEsc), 1},
  };
  for (const Case& c : cases) {
    // Each case runs with an empty table and with the tmux one, so the built-in sequences must
    // work alone and must not be disturbed by a terminal's entries.
    for (const std::vector<KeySequence>& table : {std::vector<KeySequence>{}, kTmuxKeys}) {
      DecodedKey decoded = decode_key(c.bytes, table, false);
      ASSERT_EQ(decoded.status, DecodedKey::Status::Complete) << c.bytes;
      EXPECT_EQ(decoded.key.kind, c.key.kind) << c.bytes;
      EXPECT_EQ(decoded.key.code, c.key.code) << c.bytes;
      EXPECT_EQ(decoded.consumed, c.consumed) << c.bytes;
    }
  }
}

TEST(KeyDecoder, UnfinishedSequencesWaitThenGiveEsc) {
  const std::string unfinished[] = {"\x1b", "\x1b[", "\x1bO", "\x1b[1;5", "\x1b[[", "\xc3"};
  for (const std::string& bytes : unfinished) {
    EXPECT_EQ(decode_key(bytes, kTmuxKeys, false).status, DecodedKey::Status::NeedMore) << bytes;
    // The last argument says that no more bytes are to be waited for. What was NeedMore must now
    // be settled.
    DecodedKey late = decode_key(bytes, kTmuxKeys, true);
    if (bytes[0] == '\x1b') {
      ASSERT_EQ(late.status, DecodedKey::Status::Complete) << bytes;
      EXPECT_EQ(late.key.code, key_code::kEsc) << bytes;
      // Only the escape byte is used up. For "\x1b[1;5" the four bytes "[1;5" stay in the input
      // and are decoded as keys of their own.
      EXPECT_EQ(late.consumed, 1u) << bytes;
    } else {
      // A lone 0xc3 begins a UTF-8 character that never came, so there is no key to give in its
      // place.
      EXPECT_EQ(late.status, DecodedKey::Status::Dropped) << bytes;
    }
  }
}

TEST(KeyDecoder, UnknownSequencesAreDropped) {
  struct Case {
    std::string bytes;
    std::size_t consumed;
  };
  // A dropped sequence is removed whole, so its tail is not taken for typing: "\x1b[99~" uses all
  // 5 bytes. A byte that cannot belong to it is left, so 0x01 after "\x1b[1" and the A after 0xc3
  // remain for the next call. The euro sign is well formed but has no code in code page 437.
  const Case cases[] = {
      {"\x1b[99~", 5},
      {"\x1b[?1u", 5},
      {"\x1b[1 q", 5},
      {"\x1bOx", 3},
      {"\x1b[[Z", 4},
      {"\x1b[1\x01", 3},
      {"\xff", 1},
      {"\xe2\x82\xac", 3},  // €
      {std::string("\xc3") + "A", 1},
  };
  for (const Case& c : cases) {
    DecodedKey decoded = decode_key(c.bytes, kTmuxKeys, false);
    EXPECT_EQ(decoded.status, DecodedKey::Status::Dropped) << c.bytes;
    EXPECT_EQ(decoded.consumed, c.consumed) << c.bytes;
  }
}

TEST(KeyDecoder, TerminalEntryComesFirst) {
  // A terminal whose F1 and Down send what other terminals mean otherwise.
  const std::vector<KeySequence> table = {{"\x1b[M", ext(kF1)}, {"\x1b[A", ext(kDown)}};
  EXPECT_EQ(decode_key("\x1b[M", table, false).key.code, kF1);
  // With no table entry this sequence is Up, as CompleteKeys shows; the entry has to win.
  EXPECT_EQ(decode_key("\x1b[A", table, false).key.code, kDown);
}

}  // namespace
}  // namespace dl::host
