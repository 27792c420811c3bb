// Code page 437: the look of every byte on the console.
//
// Every byte 0-255 is drawn as a printable glyph, so that no byte of a file or
// a reply ever reaches a terminal as a control sequence. Bytes 0 and 255 are
// blanks; the controls 1-31 and 127 have their picture glyphs:
//   0x00 => U+0020 " "    0x01 => U+263A "☺"    0x07 => U+2022 "•"
//   0x1B => U+2190 "←"    0x41 => U+0041 "A"    0x7F => U+2302 "⌂"
//   0x82 => U+00E9 "é"    0xB3 => U+2502 "│"    0xFF => U+0020 " "
#pragma once

#include <string>
#include <string_view>

namespace dl {

char32_t cp437_code_point(unsigned char byte);

// The glyph of `byte` encoded as UTF-8, 1 to 3 bytes.
std::string_view cp437_glyph(unsigned char byte);

// The byte whose glyph is `code_point`, for keys typed as UTF-8; -1 when no
// byte has that glyph. U+0020 gives 32, U+00A0 (no-break space) gives 255.
//   U+0041 => 0x41   U+00E9 => 0x82   U+263A => 0x01   U+20AC => -1
int cp437_byte(char32_t code_point);

// Text of code page 437 as UTF-8, for readers of other programs: unlike the
// console's glyphs, bytes 0-127 are ASCII, controls included, and 0xFF is
// U+00A0, so that nothing is lost.
//   "A\t" => "A\t"   "\x82" => "é"   "\xb3" => "│"   "\xff" => U+00A0
std::string cp437_text_as_utf8(std::string_view bytes);

// The ASCII look-alike of a byte's glyph, for a terminal that cannot show the
// glyph itself: one printable ASCII character (0x20-0x7E).
//   0x41 => 'A'   0x82 "é" => 'e'   0x9C "£" => 'L'   0xB3 "│" => '|'
//   0xC4 "─" => '-'   0xDA "┌" => '+'   0xDB "█" => '#'   0x1A "→" => '>'
char cp437_ascii(unsigned char byte);

}  // namespace dl
