#include "base/cp437.h"

#include <array>
#include <cstdint>

namespace dl {
namespace {

// Glyphs of 0x00-0x1F and 0x7F-0xFF; 0x20-0x7E are ASCII. 0x00 and 0xFF are
// drawn as blanks.
constexpr std::array<char16_t, 32> kLowGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,  // 00-07
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,  // 08-0F
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,  // 10-17
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC,  // 18-1F
};

constexpr std::array<char16_t, 129> kHighGlyphs = {
    0x2302,                                                          // 7F
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80-87
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88-8F
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90-97
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98-9F
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0-A7
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8-AF
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0-B7
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8-BF
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0-C7
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8-CF
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0-D7
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8-DF
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0-E7
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8-EF
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0-F7
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x0020,  // F8-FF
};

// ASCII look-alikes of 0x00-0x1F and 0x7F-0xFF, in the order of the glyph
// tables above: letters lose their accents, Greek letters become their Latin
// look-alikes, lines become - | = and their joints +, shades and blocks #.
constexpr char kLowAscii[] = " oo*****#o#%%&&*><|!PS_|^v><L-^v";
constexpr char kHighAscii[] =
    "^"                  // 7F
    "CueaaaaceeeiiiAA"   // 80-8F
    "EaAooouuyOUcLYPf"   // 90-9F
    "aiounNao?--%%!<>"   // A0-AF
    "###|++++++|+++++"   // B0-BF
    "++++-++++++++=++"   // C0-CF
    "+++++++++++#####"   // D0-DF
    "aBGpSsutFOOd8fen"   // E0-EF
    "=+><||/~o..vn2# ";  // F0-FF
static_assert(sizeof kLowAscii == 32 + 1 && sizeof kHighAscii == 129 + 1);

struct Utf8 {
  char bytes[3];
  std::uint8_t length;
};

Utf8 encode(char32_t code_point) {
  Utf8 out{};
  if (code_point < 0x80) {
    out.bytes[0] = static_cast<char>(code_point);
    out.length = 1;
  } else if (code_point < 0x800) {
    out.bytes[0] = static_cast<char>(0xC0 | (code_point >> 6));
    out.bytes[1] = static_cast<char>(0x80 | (code_point & 0x3F));
    out.length = 2;
  } else {
    // Every glyph of the code page lies in the basic plane.
    out.bytes[0] = static_cast<char>(0xE0 | (code_point >> 12));
    out.bytes[1] = static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
    out.bytes[2] = static_cast<char>(0x80 | (code_point & 0x3F));
    out.length = 3;
  }
  return out;
}

const std::array<Utf8, 256>& glyph_table() {
  static const std::array<Utf8, 256> table = [] {
    std::array<Utf8, 256> built{};
    for (int byte = 0; byte < 256; ++byte) {
      built[byte] = encode(cp437_code_point(static_cast<unsigned char>(byte)));
    }
    return built;
  }();
  return table;
}

}  // namespace

char32_t cp437_code_point(unsigned char byte) {
  if (byte < 0x20) return kLowGlyphs[byte];
  if (byte < 0x7F) return byte;
  return kHighGlyphs[byte - 0x7F];
}

std::string_view cp437_glyph(unsigned char byte) {
  const Utf8& glyph = glyph_table()[byte];
  return std::string_view(glyph.bytes, glyph.length);
}

char cp437_ascii(unsigned char byte) {
  if (byte < 0x20) return kLowAscii[byte];
  if (byte < 0x7F) return static_cast<char>(byte);
  return kHighAscii[byte - 0x7F];
}

int cp437_byte(char32_t code_point) {
  if (code_point >= 0x20 && code_point < 0x7F) return static_cast<int>(code_point);
  if (code_point == 0x00A0) return 0xFF;
  for (int byte = 1; byte < 0xFF; ++byte) {
    if (byte >= 0x20 && byte < 0x7F) continue;
    if (cp437_code_point(static_cast<unsigned char>(byte)) == code_point) return byte;
  }
  return -1;
}

std::string cp437_text_as_utf8(std::string_view bytes) {
  std::string text;
  text.reserve(bytes.size());
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 0x80) {
      text += c;
    } else if (byte == 0xFF) {
      text += "\xc2\xa0";  // U+00A0
    } else {
      text += cp437_glyph(byte);
    }
  }
  return text;
}

}  // namespace dl
