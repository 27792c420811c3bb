#include "host/console/script_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace dl::host {
namespace {

// A key as a word: "A", "Enter", "x59" (extended, scan code 59), "End" (the
// input ended), "-" (more input needed).
std::string word(const std::optional<Key>& key) {
  if (!key) return "-";
  switch (key->kind) {
    case Key::Kind::Character:
      return key->code == key_code::kEnter ? "Enter" : std::string(1, static_cast<char>(key->code));
    case Key::Kind::Extended: return "x" + std::to_string(key->code);
    case Key::Kind::InputEnded: return "End";
    default: return "?";
  }
}

// The table of script_keys.h, on a whole input: each read ("L" a line read,
// "P" a poll) and the key it gives.
TEST(ScriptKeys, WholeInput) {
  struct Case {
    std::string input;
    const char* reads;
    const char* keys;
  };
  const Case cases[] = {
      {"A\r\nB\rC\n\nD", "LLLLLLLLLL", "A Enter B Enter C Enter Enter D Enter End"},
      {std::string("\0;x\0K", 5), "LLLL", "x59 x x75 Enter"},
      {std::string("A\0", 2), "LLL", "A Enter End"},  // a lone 0 at the end
      {"", "LL", "End End"},
      {"F\r\nX\n\nY", "PPPPP", "F X Enter Y End"},  // a poll takes its line end
      {"F\r\nC\n", "PLL", "F C Enter"},
      {"F", "PL", "F End"},  // a polled key ends its line
  };
  for (const Case& c : cases) {
    ScriptKeys keys;
    keys.add(c.input);
    keys.end();
    std::string got;
    for (const char* read = c.reads; *read != '\0'; ++read) {
      if (!got.empty()) got += ' ';
      got += word(keys.next(*read == 'P' ? KeyRead::Poll : KeyRead::Line));
    }
    EXPECT_EQ(got, c.keys) << c.reads;
  }
}

// Bytes that arrive in pieces: a key waits for the rest of what decides it.
TEST(ScriptKeys, InputInPieces) {
  ScriptKeys keys;
  keys.add("A\r");
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "A");
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "Enter");
  EXPECT_FALSE(keys.waiting());
  keys.add(std::string("\n\0", 2));  // the LF of the CR LF, half an extended key
  EXPECT_EQ(keys.held(), 1u);
  EXPECT_TRUE(keys.waiting());
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "-");
  keys.add(";");
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "x59");
  EXPECT_EQ(word(keys.next(KeyRead::Poll)), "-");
  keys.end();
  EXPECT_TRUE(keys.waiting());  // the end of input counts as waiting
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "Enter");
  EXPECT_EQ(word(keys.next(KeyRead::Line)), "End");
}

}  // namespace
}  // namespace dl::host
