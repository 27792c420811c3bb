/*
 * Checks how GlyphEncoding turns the 256 bytes of code page 437 into what a terminal's codeset can
 * show, and typed bytes back into code page bytes. Most tests name the codeset directly through
 * for_codeset; the last sets the locale variables and lets for_environment work it out. A
 * character that the codeset lacks is shown as a look-alike, and no output byte may be a control.
 */
#include "host/console/glyph_encoding.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "base/cp437.h"

namespace dl::host {
namespace {

TEST(GlyphEncoding, Utf8IsTheCodePagesOwn) {
  GlyphEncoding utf8 = GlyphEncoding::for_codeset("UTF-8");
  EXPECT_TRUE(utf8.is_utf8());
  EXPECT_TRUE(utf8.reads_utf8());
  for (int byte = 0; byte < 256; ++byte) {
    EXPECT_EQ(utf8.glyph(static_cast<unsigned char>(byte)),
              cp437_glyph(static_cast<unsigned char>(byte)));
  }
}

// Whatever the codeset, stateful and multi-byte ones included, or one iconv
// does not know: every glyph is shown, and none is a control.
TEST(GlyphEncoding, NoCodesetGetsAControlByte) {
  for (const char* codeset : {"ISO-8859-1", "ANSI_X3.4-1968", "KOI8-R", "CP1252", "CP437", "EUC-JP",
                              "ISO-2022-JP", "NO-SUCH-CODESET"}) {
    GlyphEncoding encoding = GlyphEncoding::for_codeset(codeset);
    EXPECT_FALSE(encoding.is_utf8()) << codeset;
    for (int byte = 0; byte < 256; ++byte) {
      std::string_view glyph = encoding.glyph(static_cast<unsigned char>(byte));
      ASSERT_FALSE(glyph.empty()) << codeset << " " << byte;
      for (char c : glyph) {
        unsigned char shown = static_cast<unsigned char>(c);
        // Bytes 0x80 to 0x9F are barred along with the usual controls and 0x7F, whatever the
        // codeset. So even under CP437, byte 0x82 may not come out unchanged.
        EXPECT_TRUE(shown >= 0x20 && shown != 0x7F && !(shown >= 0x80 && shown <= 0x9F))
            << codeset << " " << byte << " gives " << static_cast<int>(shown);
      }
    }
  }
}

// Byte 0x82 is é: ISO-8859-1 has it and gives 0xE9, while ASCII lacks it and gives "e". KOI8-R
// does have the line of 0xC4, but at 0x80, in the barred range, so it gives "-".
TEST(GlyphEncoding, WhatTheCodesetHasElseALookAlike) {
  struct Case {
    const char* codeset;
    unsigned char byte;
    std::string shown;
  };
  const Case cases[] = {
      {"ISO-8859-1", 0x41, "A"},     {"ISO-8859-1", 0x82, "\xE9"},  // é
      {"ISO-8859-1", 0x9B, "\xA2"},                                 // ¢
      {"ISO-8859-1", 0xE1, "\xDF"},                                 // ß
      {"ISO-8859-1", 0xB3, "|"},     {"ISO-8859-1", 0xC4, "-"},     {"ISO-8859-1", 0x01, "o"},
      {"ISO-8859-1", 0x00, " "},     {"ANSI_X3.4-1968", 0x82, "e"}, {"ANSI_X3.4-1968", 0x9C, "L"},
      {"ANSI_X3.4-1968", 0xDB, "#"}, {"KOI8-R", 0xC4, "-"},  // KOI8-R has ─, at 0x80
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GlyphEncoding::for_codeset(c.codeset).glyph(c.byte), c.shown)
        << c.codeset << " " << static_cast<int>(c.byte);
  }
}

TEST(GlyphEncoding, TypedBytesOfASingleByteCodeset) {
  GlyphEncoding latin1 = GlyphEncoding::for_codeset("ISO-8859-1");
  EXPECT_FALSE(latin1.reads_utf8());
  EXPECT_EQ(latin1.typed_byte(0xE9), 0x82);  // é
  EXPECT_EQ(latin1.typed_byte(0xA2), 0x9B);  // ¢
  // The result -1 lies outside 0 to 255, so it cannot be mistaken for a byte.
  EXPECT_EQ(latin1.typed_byte(0xC0), -1);    // À: no glyph of code page 437
  // A terminal under ASCII that sends 8-bit bytes can only mean UTF-8.
  EXPECT_TRUE(GlyphEncoding::for_codeset("ANSI_X3.4-1968").reads_utf8());
}

// The locale variables, put back after the test.
class Environment : public ::testing::Test {
 protected:
  static constexpr const char* kNames[] = {"LC_ALL", "LC_CTYPE", "LANG"};
  void SetUp() override {
    for (const char* name : kNames) {
      const char* value = std::getenv(name);
      // The value is copied, since later setenv calls may invalidate getenv's pointer. An unset
      // variable is kept apart from an empty one so that TearDown can unset it again.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  void TearDown() override {
    for (std::size_t i = 0; i < saved_.size(); ++i) {
      if (saved_[i]) {
        setenv(kNames[i], saved_[i]->c_str(), 1);
      } else {
        unsetenv(kNames[i]);
      }
    }
  }
  void set_lang(const char* lang) {
    // Both of these override LANG, so a value left from the caller's environment would hide the
    // one under test.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", lang, 1);
  }

 private:
  std::vector<std::optional<std::string>> saved_;
};

TEST_F(Environment, CodesetOfTheLocale) {
  struct Case {
    const char* lang;
    bool utf8;
  };
  // A locale that is not installed counts by its name.
  const Case cases[] = {{"C", false},
                        {"C.UTF-8", true},
                        {"xx_YY.UTF-8", true},
                        {"xx_YY.utf8", true},
                        {"xx_YY.ISO-8859-1", false}};
  for (const Case& c : cases) {
    set_lang(c.lang);
    GlyphEncoding encoding = GlyphEncoding::for_environment();
    EXPECT_EQ(encoding.is_utf8(), c.utf8) << c.lang;
    if (!c.utf8) {
      // The locale xx_YY.ISO-8859-1 also gives "e" here, not the 0xE9 that for_codeset gives for
      // that codeset.
      EXPECT_EQ(encoding.glyph(0x82), "e") << c.lang;
    }
  }
}

}  // namespace
}  // namespace dl::host
