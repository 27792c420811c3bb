// JSON text as the document's library (nlohmann::json) writes it, compact and
// with UTF-8 kept as it is, for the elements the document makes once a
// finding, where building the library's objects would cost more than the
// rest of the finding. A string's bytes:
//   "  \  0x08 0x09 0x0A 0x0C 0x0D  => \"  \\  \b  \t  \n  \f  \r
//   any other byte 0x00-0x1F        => \u001f (four lower-case hex digits)
//   every other byte, 0x7F and UTF-8 included => itself
//   "a\"b"                          => "a\"b" with its quotes: "\"a\\\"b\""
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace dl {

// Whether `bytes` is UTF-8 as the library reads it: no overlong form, no
// surrogate (U+D800-U+DFFF), nothing past U+10FFFF, no stray or missing
// continuation byte.
//   "" "abc" "caf\xc3\xa9" "\xf4\x8f\xbf\xbf" => UTF-8
//   "\xe9" "\xc0\xaf" "\xed\xa0\x80" "\xf4\x90\x80\x80" "\xc3" => not
bool is_utf8(std::string_view bytes);

// An object written member by member into `out`, which it empties first, as
// the library dumps an ordered object with the same members in the same
// order: {"kind":"not_visible","line":3,"same_as":null}. A member's name is a
// short constant of plain ASCII that needs no escape. The object is whole in
// `out` once closed; before, `out` may hold a part of it.
class JsonObjectText {
 public:
  explicit JsonObjectText(std::string& out);
  void text(std::string_view name, std::string_view utf8);
  // Code page 437 text, as UTF-8.
  void board_text(std::string_view name, std::string_view bytes);
  // Host text: UTF-8 when it is, else code page 437.
  void host_text(std::string_view name, std::string_view bytes);
  void number(std::string_view name, long long value);
  void null(std::string_view name);
  // `json` is a value as the library dumps it.
  void value(std::string_view name, std::string_view json);
  // Closes the object; nothing may be added after.
  void close();

 private:
  // Whether a string's bytes from 0x80 up are UTF-8, written as they are, or
  // code page 437, written as their glyphs.
  enum class HighBytes { AsThemselves, AsGlyphs };

  void member(std::string_view name);
  // `bytes` as a JSON string with its quotes.
  void put_string(std::string_view bytes, HighBytes high);
  void put(char byte);
  void put(std::string_view bytes);
  // Appends the piece to `out_` and empties it.
  void flush();

  std::string& out_;
  bool empty_ = true;  // no member yet
  // The object's bytes not yet in `out_`, gathered here because an append to
  // a string costs more than the few bytes of most parts of an element.
  std::array<char, 256> piece_;
  std::size_t piece_length_ = 0;
};

}  // namespace dl
