/*
 * Holds the hand-written JSON text functions against nlohmann::json by giving both the same input
 * and comparing results. The first test compares is_utf8 with the library's own acceptance of a
 * string, the second compares single strings, and the third builds one object with each kind of
 * member. Text in code page 437 is converted by cp437_text_as_utf8 on the library's side, since
 * the library accepts only UTF-8.
 */
#include "main/json_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string>
#include <vector>

#include "base/cp437.h"

// The document's elements written as text must be what the library writes:
// the library is the judge of every case.
namespace dl {
namespace {

using Json = nlohmann::ordered_json;

// Building the value does not check the bytes; dump does, and throws type_error on text that is
// not UTF-8. The serialization is therefore needed even though its result is discarded.
bool library_takes(const std::string& bytes) {
  try {
    (void)Json(bytes).dump();
    return true;
  } catch (const Json::type_error&) {
    return false;
  }
}

// A string as the only member of an object, as the document writes it.
std::string library_string(const std::string& utf8) {
  Json object = Json::object();
  object["s"] = utf8;
  return object.dump();
}

// The object writes into the caller's string, so it has to be closed before that string is
// returned.
std::string our_string(const std::string& utf8) {
  std::string out;
  JsonObjectText object(out);
  object.text("s", utf8);
  object.close();
  return out;
}

TEST(JsonText, Utf8IsWhatTheLibraryTakes) {
  std::vector<std::string> cases = {"",
                                    "abc",
                                    "caf\xc3\xa9",
                                    "\xf4\x8f\xbf\xbf",
                                    "\xf0\x90\x80\x80",
                                    "\xee\x80\x80",
                                    "\xe9",
                                    "\xc0\xaf",
                                    "\xc1\xbf",
                                    "\xe0\x9f\xbf",
                                    "\xed\xa0\x80",
                                    "\xed\x9f\xbf",
                                    "\xf4\x90\x80\x80",
                                    "\xf5\x80\x80\x80",
                                    "\xc3",
                                    "a\xe2\x82",
                                    "\x80",
                                    "\xff"};
  // Every pair of bytes, and sequences of up to four bytes drawn mostly from
  // the bytes that begin and continue sequences.
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // The braces build a string of exactly two characters, so pairs that contain a zero byte
      // keep their full length.
      cases.push_back({static_cast<char>(first), static_cast<char>(second)});
    }
  }
  // A fixed seed gives the same sequences on each run, so a failing case can be repeated.
  std::mt19937 random(1987);
  // These values sit at the limits of the UTF-8 ranges. For example, 0x9f and 0xa0 part the valid
  // from the invalid second byte after 0xe0, and in the opposite sense after 0xed.
  const unsigned char edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f, 0xa0, 0xbf,
                                 0xc0, 0xc1, 0xc2, 0xdf, 0xe0, 0xe1, 0xec, 0xed, 0xee,
                                 0xef, 0xf0, 0xf1, 0xf3, 0xf4, 0xf5, 0xfe, 0xff};
  for (int i = 0; i < 50000; ++i) {
    std::string bytes;
    for (std::size_t length = 1 + random() % 4; bytes.size() < length;) {
      // About a third of the draws take any byte and the rest take an edge value; uniform bytes
      // alone would seldom form long sequences that are nearly valid.
      bytes += static_cast<char>(random() % 3 == 0 ? random() % 256
                                                   : edges[random() % std::size(edges)]);
    }
    cases.push_back(bytes);
  }
  for (const std::string& bytes : cases) {
    ASSERT_EQ(is_utf8(bytes), library_takes(bytes)) << ::testing::PrintToString(bytes);
  }
}

TEST(JsonText, StringsAreWrittenAsTheLibraryWritesThem) {
  std::vector<std::string> cases = {"",  "plain", "a\"b",        "back\\slash",
                                    "/", "\x7f",  "caf\xc3\xa9", "tab\there\r\n"};
  // Each control character stands between two ordinary ones, so the text on both sides of its
  // escape is checked too.
  for (int byte = 0; byte < 0x20; ++byte) cases.push_back({'<', static_cast<char>(byte), '>'});
  // Every byte of code page 437 as the document writes board text.
  std::string board;
  for (int byte = 0; byte < 256; ++byte) board += static_cast<char>(byte);
  cases.push_back(cp437_text_as_utf8(board));
  for (const std::string& text : cases) {
    EXPECT_EQ(our_string(text), library_string(text)) << ::testing::PrintToString(text);
  }
}

TEST(JsonText, ObjectsAreWrittenAsTheLibraryWritesThem) {
  std::string every_byte;
  for (int byte = 0; byte < 256; ++byte) every_byte += static_cast<char>(byte);
  std::string ascii;  // every byte that is the same in both code pages
  for (int byte = 0; byte < 0x80; ++byte) ascii += static_cast<char>(byte);
  // Runs longer than the element is written a piece at a time in.
  const std::string long_run(700, 'x');
  // The expected text has no trace of these words, so starting an element must discard what its
  // buffer held.
  std::string out = "left from before";
  JsonObjectText element(out);
  element.text("kind", "not_visible");
  element.text("escaped", ascii + "caf\xc3\xa9");
  element.board_text("key", "CAF\x82     ZIP");
  element.board_text("text", every_byte);
  element.text("long_text", long_run);
  // The 256 different bytes lie between two runs of 700, so escapes and converted characters also
  // occur deep inside a long value, with plain text following them.
  element.board_text("long_board_text", long_run + every_byte + long_run);
  element.host_text("host_name", "caf\xc3\xa9.zip");
  // Host text that is valid UTF-8 is kept, as in the line above. Here a lone 0x82 is not valid, so
  // the name is read as code page 437 and gives é again.
  element.host_text("old_name", "caf\x82.zip");
  element.number("line", -3);
  // The lowest value has no positive counterpart in its type, so code that negates before writing
  // digits would overflow on it.
  element.number("least", std::numeric_limits<long long>::min());
  element.null("same_as");
  // This member's text is already JSON and goes in unquoted; the expected side holds a nested
  // object.
  element.value("description", "{\"cut\":false}");
  element.close();
  // The ordered variant keeps members as inserted, so these assignments must follow the order of
  // the calls above for the two texts to match.
  Json expected = Json::object();
  expected["kind"] = "not_visible";
  expected["escaped"] = ascii + "caf\xc3\xa9";
  expected["key"] = cp437_text_as_utf8("CAF\x82     ZIP");
  expected["text"] = cp437_text_as_utf8(every_byte);
  expected["long_text"] = long_run;
  expected["long_board_text"] = cp437_text_as_utf8(long_run + every_byte + long_run);
  expected["host_name"] = "caf\xc3\xa9.zip";
  expected["old_name"] = cp437_text_as_utf8("caf\x82.zip");
  expected["line"] = -3;
  expected["least"] = std::numeric_limits<long long>::min();
  expected["same_as"] = nullptr;
  Json description = Json::object();
  description["cut"] = false;
  expected["description"] = description;
  EXPECT_EQ(out, expected.dump());
  std::string empty;
  JsonObjectText(empty).close();
  EXPECT_EQ(empty, "{}");
}

}  // namespace
}  // namespace dl
