/*
 * Builds two 256-entry tables: the bytes that show each code page 437 byte, and the way back for
 * typed bytes. for_environment() finds a codeset name and passes it to for_codeset(), which either
 * takes the UTF-8 tables whole or converts glyph by glyph through iconv. Later lookups only index
 * the finished tables.
 */
#include "host/console/glyph_encoding.h"

#include <iconv.h>
#include <langinfo.h>
#include <locale.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "base/cp437.h"

namespace dl::host {
namespace {

// A search within the name, so that it serves both codeset names and whole locale names such as
// "xx.UTF-8".
bool names_utf8(std::string name) {
  std::transform(name.begin(), name.end(), name.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return name.find("utf-8") != std::string::npos || name.find("utf8") != std::string::npos;
}

// Bytes a terminal shows as a character, not as a control of some kind.
bool all_shown(const std::string& bytes) {
  if (bytes.empty()) return false;
  for (char c : bytes) {
    unsigned char byte = static_cast<unsigned char>(c);
    // UTF-8 output must not pass through this test: "É" is C3 89 there, and 89 would be refused.
    if (byte < 0x20 || byte == 0x7F || (byte >= 0x80 && byte <= 0x9F)) return false;
  }
  return true;
}

// The glyph's bytes in the codeset, with the sequence that returns a stateful
// codeset to its initial state; "" when the codeset lacks the glyph.
std::string converted(iconv_t converter, std::string_view utf8) {
  char output[32];
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* out = output;
  std::size_t out_left = sizeof output;
  // The converter is shared by all 256 glyphs; this drops any shift state that the previous one,
  // perhaps failed halfway, left behind.
  iconv(converter, nullptr, nullptr, nullptr, nullptr);
  if (iconv(converter, &in, &in_left, &out, &out_left) == static_cast<std::size_t>(-1)) return "";
  if (iconv(converter, nullptr, nullptr, &out, &out_left) == static_cast<std::size_t>(-1))
    return "";
  return std::string(output, out);
}

}  // namespace

GlyphEncoding GlyphEncoding::utf8() {
  GlyphEncoding encoding;
  for (int byte = 0; byte < 256; ++byte) {
    encoding.glyphs_[byte] = std::string(cp437_glyph(static_cast<unsigned char>(byte)));
  }
  encoding.typed_.fill(-1);
  return encoding;
}

GlyphEncoding GlyphEncoding::for_environment() {
  std::string codeset = "ANSI_X3.4-1968";
  if (locale_t locale = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(nullptr))) {
    // Copied into the string before freelocale(), after which the returned pointer may no longer
    // be valid.
    codeset = nl_langinfo_l(CODESET, locale);
    freelocale(locale);
  } else {
    for (const char* variable : {"LC_ALL", "LC_CTYPE", "LANG"}) {
      const char* name = std::getenv(variable);
      // The first variable that is not empty decides, even against UTF-8: LC_ALL=C with
      // LANG=xx.UTF-8 stays ASCII.
      if (name == nullptr || *name == '\0') continue;
      if (names_utf8(name)) codeset = "UTF-8";
      break;
    }
  }
  return for_codeset(codeset);
}

GlyphEncoding GlyphEncoding::for_codeset(const std::string& codeset) {
  if (names_utf8(codeset)) return utf8();
  GlyphEncoding encoding;
  encoding.utf8_ = false;
  encoding.typed_.fill(-1);
  iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
  bool eight_bit = false;
  for (int code = 0; code < 256; ++code) {
    unsigned char byte = static_cast<unsigned char>(code);
    std::string bytes;
    if (converter != reinterpret_cast<iconv_t>(-1)) bytes = converted(converter, cp437_glyph(byte));
    // Also reached when iconv_open() failed: bytes is then empty, and every glyph becomes its
    // look-alike.
    if (!all_shown(bytes)) bytes.assign(1, cp437_ascii(byte));
    if (bytes.size() == 1 && static_cast<unsigned char>(bytes[0]) >= 0xA0) {
      eight_bit = true;
      short& typed = encoding.typed_[static_cast<unsigned char>(bytes[0])];
      // Should two codes convert to the same byte, the lower code keeps it.
      if (typed < 0) typed = static_cast<short>(byte);
    }
    encoding.glyphs_[byte] = bytes;
  }
  if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
  encoding.reads_utf8_ = !eight_bit;
  if (!eight_bit) encoding.typed_.fill(-1);
  return encoding;
}

std::string_view GlyphEncoding::glyph(unsigned char byte) const { return glyphs_[byte]; }

}  // namespace dl::host
