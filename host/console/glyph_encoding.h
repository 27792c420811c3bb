// How the glyphs of code page 437 (cp437.h) reach a terminal: as UTF-8, or in
// the codeset of the locale the terminal runs in.
//
// In another codeset, a glyph the codeset has is written as its bytes there,
// and a glyph it lacks as an ASCII look-alike. No byte 0x80-0x9F ever comes
// out, whatever the codeset: a terminal that obeys 8-bit controls would take
// them as CSI, OSC, DCS. Under ISO-8859-1, for example:
//   0x82 "é"  => 0xE9        0x41 "A" => "A"        0xB3 "│" => "|"
//   0x01 "☺"  => "o"         0xC4 "─" => "-"        0x9B "¢" => 0xA2
// and under ASCII (the C locale) "é" => "e", "¢" => "c".
//
// Typed bytes of 0x80 and above: under UTF-8 (and under ASCII, where a
// terminal sending such bytes can only be sending UTF-8) they are read as
// UTF-8 by the key decoder; under a single-byte codeset each is the byte of
// code page 437 with the same glyph (0xE9 => 0x82), or no key.
#pragma once

#include <array>
#include <string>
#include <string_view>

namespace dl::host {

class GlyphEncoding {
 public:
  static GlyphEncoding utf8();
  // The codeset of LC_ALL, LC_CTYPE or LANG as the locale library names it
  // (nl_langinfo(CODESET)); a locale that is not installed counts by its name
  // ("xx.UTF-8" is UTF-8, anything else ASCII).
  static GlyphEncoding for_environment();
  // "UTF-8", "ISO-8859-1", "ANSI_X3.4-1968", ... as iconv names them.
  static GlyphEncoding for_codeset(const std::string& codeset);

  bool is_utf8() const { return utf8_; }
  // The bytes that show `byte` on the terminal: 1 to 3.
  std::string_view glyph(unsigned char byte) const;
  // What a typed byte of 0x80-0xFF is under a single-byte codeset: the code
  // page 437 byte with its glyph, or -1. Always -1 when typed bytes are read as
  // UTF-8 (reads_utf8()).
  int typed_byte(unsigned char byte) const { return typed_[byte]; }
  bool reads_utf8() const { return reads_utf8_; }

 private:
  GlyphEncoding() = default;

  bool utf8_ = true;
  bool reads_utf8_ = true;
  std::array<std::string, 256> glyphs_;
  std::array<short, 256> typed_{};
};

}  // namespace dl::host
