#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace dl::host {
namespace {

Key ext(int scan) { return Key{Key::Kind::Extended, scan}; }
Key chr(int code) { return Key{Key::Kind::Character, code}; }

// What tmux-256color's entry lists, among others.
const std::vector<KeySequence> kTmuxKeys = {
    {"\x1bOA", ext(72)},     {"\x1bOD", ext(75)}, {"\x1b[4~", ext(79)},
    {"\x1b[1;5F", ext(117)}, {"\x1bOP", ext(59)}, {"\x7f", chr(8)},
};

TEST(KeyDecoder, CompleteKeys) {
  struct Case {
    std::string bytes;
    Key key;
    std::size_t consumed;
  };
  const Case cases[] = {
      {"a", chr('a'), 1},
      {"ab", chr('a'), 1},
      {"\r", chr(13), 1},
      {"\t", chr(9), 1},
      {"\x7f", chr(8), 1},
      {"\x08", chr(8), 1},
      {std::string(1, '\0'), ext(3), 1},
      {"\xc3\xa9", chr(0x82), 2},      // é
      {"\xe2\x98\xba", chr(0x01), 3},  // ☺
      {"\x1bOA", ext(72), 3},
      {"\x1b[A", ext(72), 3},
      {"\x1b[B", ext(80), 3},
      {"\x1b[C", ext(77), 3},
      {"\x1b[D", ext(75), 3},
      {"\x1bOD"
       "x",
       ext(75), 3},
      {"\x1b[H", ext(71), 3},
      {"\x1bOH", ext(71), 3},
      {"\x1b[1~", ext(71), 4},
      {"\x1b[7~", ext(71), 4},
      {"\x1b[F", ext(79), 3},
      {"\x1bOF", ext(79), 3},
      {"\x1b[4~", ext(79), 4},
      {"\x1b[8~", ext(79), 4},
      {"\x1b[2~", ext(82), 4},
      {"\x1b[3~", ext(83), 4},
      {"\x1b[5~", ext(73), 4},
      {"\x1b[6~", ext(81), 4},
      {"\x1bOP", ext(59), 3},
      {"\x1bOS", ext(62), 3},
      {"\x1b[11~", ext(59), 5},
      {"\x1b[15~", ext(63), 5},
      {"\x1b[17~", ext(64), 5},
      {"\x1b[21~", ext(68), 5},
      {"\x1b[23~", ext(133), 5},
      {"\x1b[24~", ext(134), 5},
      {"\x1b[[A", ext(59), 4},
      {"\x1b[[E", ext(63), 4},
      {"\x1b[1;5F", ext(117), 6},
      {"\x1b[4;5~", ext(117), 6},
      {"\x1b[8^", ext(117), 4},
      {"\x1b[1;5D", ext(115), 6},
      {"\x1b[1;5C", ext(116), 6},
      {"\x1b[1;5H", ext(119), 6},
      {"\x1b[1;2P", ext(84), 6},
      {"\x1b[15;5~", ext(98), 7},
      {"\x1b[1;2A", ext(72), 6},  // Shift-Up: the PC has no code of its own
      {"\x1b[Z", ext(15), 3},
      {"\033CD", chr(27), 1},  // Esc typed fast before a letter is still Esc
      {"\x1b.", chr(27), 1},
      {"\0331", chr(27), 1},
      {"\x1b\r", chr(27), 1},  // Esc, then Enter on its own
      {"\x1b\x1b[A", chr(27), 1},
  };
  for (const Case& c : cases) {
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
    DecodedKey late = decode_key(bytes, kTmuxKeys, true);
    if (bytes[0] == '\x1b') {
      ASSERT_EQ(late.status, DecodedKey::Status::Complete) << bytes;
      EXPECT_EQ(late.key.code, 27) << bytes;
      EXPECT_EQ(late.consumed, 1u) << bytes;
    } else {
      EXPECT_EQ(late.status, DecodedKey::Status::Dropped) << bytes;
    }
  }
}

TEST(KeyDecoder, UnknownSequencesAreDropped) {
  struct Case {
    std::string bytes;
    std::size_t consumed;
  };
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
  const std::vector<KeySequence> table = {{"\x1b[M", ext(59)}, {"\x1b[A", ext(80)}};
  EXPECT_EQ(decode_key("\x1b[M", table, false).key.code, 59);
  EXPECT_EQ(decode_key("\x1b[A", table, false).key.code, 80);
}

}  // namespace
}  // namespace dl::host
