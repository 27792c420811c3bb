/*
 * Checks the code page 437 tables from both sides: byte to glyph and code point, typed code point
 * back to byte, whole text to UTF-8, and byte to an ASCII look-alike. The loops run over the byte
 * range to prove general rules, and short tables pin single values. A small strict decoder turns
 * UTF-8 results into code points, so the glyph strings are checked apart from the code point
 * table.
 */
#include "base/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace dl {
namespace {

// The code point of one complete UTF-8 sequence, or -1 when it is not one.
long decode_utf8(std::string_view bytes) {
  if (bytes.empty()) return -1;
  // Plain char may be signed, and the range tests below need values from 0 to 255.
  unsigned char lead = static_cast<unsigned char>(bytes[0]);
  std::size_t length = lead < 0x80                    ? 1
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                                                      : 0;
  // The length must match exactly, so a cut sequence and two glyphs in a row are both refused.
  // Four-byte forms count as length 0.
  if (length == 0 || length != bytes.size()) return -1;
  long code_point = length == 1 ? lead : lead & (length == 2 ? 0x1F : 0x0F);
  for (std::size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(bytes[i]);
    if ((next & 0xC0) != 0x80) return -1;
    // Each further byte adds six bits. For C3 A9 the lead gives 3, and 3 * 64 + 0x29 is 0xE9.
    code_point = (code_point << 6) | (next & 0x3F);
  }
  // Overlong forms and surrogates are not UTF-8.
  if ((length == 2 && code_point < 0x80) || (length == 3 && code_point < 0x800)) return -1;
  if (code_point >= 0xD800 && code_point <= 0xDFFF) return -1;
  return code_point;
}

TEST(Cp437, EveryByteIsOnePrintableGlyph) {
  std::set<char32_t> seen;
  for (int byte = 0; byte < 256; ++byte) {
    std::string_view glyph = cp437_glyph(static_cast<unsigned char>(byte));
    long code_point = decode_utf8(glyph);
    ASSERT_GE(code_point, 0) << byte;
    EXPECT_EQ(static_cast<char32_t>(code_point), cp437_code_point(static_cast<unsigned char>(byte)))
        << byte;
    // No control of C0, DEL or C1 ever reaches a terminal.
    EXPECT_TRUE(code_point >= 0x20 && code_point != 0x7F &&
                !(code_point >= 0x80 && code_point < 0xA0))
        << byte;
    for (char c : glyph) EXPECT_FALSE(static_cast<unsigned char>(c) < 0x20 || c == 0x7F) << byte;
    // Bytes 0, 0x20 and 0xFF all show as blanks and are left out; every other glyph must be
    // unique, or a typed character could not be traced to one byte.
    if (byte != 0 && byte != 0xFF && byte != ' ') {
      EXPECT_TRUE(seen.insert(static_cast<char32_t>(code_point)).second) << "duplicate " << byte;
    }
  }
}

TEST(Cp437, KnownGlyphs) {
  struct Case {
    unsigned char byte;
    const char* utf8;
  };
  const Case cases[] = {
      {0x00, " "}, {0x01, "☺"}, {0x07, "•"}, {0x0A, "◙"}, {0x1B, "←"},
      {0x41, "A"}, {0x7F, "⌂"}, {0x82, "é"}, {0x9E, "₧"}, {0xB3, "│"},
      {0xC9, "╔"}, {0xDB, "█"}, {0xE1, "ß"}, {0xFE, "■"}, {0xFF, " "},
  };
  for (const Case& c : cases) EXPECT_EQ(cp437_glyph(c.byte), c.utf8) << int(c.byte);
}

TEST(Cp437, TypedGlyphsGiveTheirBytes) {
  // Byte 0 is left out because it shares the blank with 0x20, and a typed blank must give 0x20.
  for (int byte = 1; byte < 0xFF; ++byte) {
    EXPECT_EQ(cp437_byte(cp437_code_point(static_cast<unsigned char>(byte))), byte) << byte;
  }
  EXPECT_EQ(cp437_byte(U' '), 0x20);
  EXPECT_EQ(cp437_byte(U'\u00A0'), 0xFF);
  EXPECT_EQ(cp437_byte(U'\u20AC'), -1);
  // Byte 0x0A has a glyph, but the line feed character is not that glyph, so it has no byte.
  EXPECT_EQ(cp437_byte(U'\n'), -1);
}

TEST(Cp437, TextAsUtf8LosesNoByte) {
  // Bytes below 0x80 pass unchanged here, controls included, unlike in the glyph table, where 0x01
  // becomes a face.
  EXPECT_EQ(cp437_text_as_utf8("A\t\x01\x7f"), "A\t\x01\x7f");
  EXPECT_EQ(cp437_text_as_utf8("caf\x82 \xb3\xff"), "café │\u00a0");
  for (int byte = 0x80; byte <= 0xFF; ++byte) {
    std::string utf8 = cp437_text_as_utf8(std::string(1, static_cast<char>(byte)));
    long code_point = decode_utf8(utf8);
    ASSERT_GE(code_point, 0x80) << byte;
    // Going back through cp437_byte shows that no two high bytes share a character. 0xFF survives
    // as the no-break space.
    EXPECT_EQ(cp437_byte(static_cast<char32_t>(code_point)), byte) << byte;
  }
}

TEST(Cp437, AsciiLookAlikes) {
  for (int byte = 0; byte < 256; ++byte) {
    char ascii = cp437_ascii(static_cast<unsigned char>(byte));
    // The result must be printable for each byte, and printable ASCII must map to itself.
    EXPECT_TRUE(ascii >= 0x20 && ascii < 0x7F) << byte;
    if (byte >= 0x20 && byte < 0x7F) {
      EXPECT_EQ(ascii, byte);
    }
  }
  struct Case {
    unsigned char byte;
    char ascii;
  };
  const Case cases[] = {
      {0x00, ' '}, {0x01, 'o'}, {0x07, '*'}, {0x1A, '>'}, {0x1B, '<'}, {0x7F, '^'}, {0x80, 'C'},
      {0x82, 'e'}, {0x9C, 'L'}, {0xA8, '?'}, {0xB3, '|'}, {0xBA, '|'}, {0xC4, '-'}, {0xCD, '='},
      {0xC5, '+'}, {0xDA, '+'}, {0xDB, '#'}, {0xE1, 'B'}, {0xE3, 'p'}, {0xFD, '2'}, {0xFF, ' '}};
  for (const Case& c : cases) EXPECT_EQ(cp437_ascii(c.byte), c.ascii) << static_cast<int>(c.byte);
}

}  // namespace
}  // namespace dl
