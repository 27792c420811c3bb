#include "main/json_text.h"

#include <array>
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "base/cp437.h"

namespace dl {

bool is_utf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto lead = static_cast<unsigned char>(bytes[i]);
    if (lead < 0x80) {
      ++i;
      continue;
    }
    // The length of the sequence, and the range its second byte must be in:
    // narrower than 0x80-0xBF where that rules out an overlong form, a
    // surrogate or a code point past U+10FFFF.
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
      length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      length = 3;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      length = 4;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    if (bytes.size() - i < length) return false;
    const auto second = static_cast<unsigned char>(bytes[i + 1]);
    if (second < low || second > high) return false;
    for (std::size_t k = 2; k < length; ++k) {
      const auto next = static_cast<unsigned char>(bytes[i + k]);
      if (next < 0x80 || next > 0xBF) return false;
    }
    i += length;
  }
  return true;
}

namespace {

// The escape of an ASCII byte that a JSON string may not hold as it is, in
// `room` where it is not a constant.
std::string_view escape_of(unsigned char byte, std::array<char, 6>& room) {
  static const char digits[] = "0123456789abcdef";
  switch (byte) {
    case '"': return "\\\"";
    case '\\': return "\\\\";
    case 0x08: return "\\b";
    case 0x09: return "\\t";
    case 0x0A: return "\\n";
    case 0x0C: return "\\f";
    case 0x0D: return "\\r";
    default:
      room = {'\\', 'u', '0', '0', digits[byte >> 4], digits[byte & 0x0F]};
      return std::string_view(room.data(), room.size());
  }
}

// How a JSON string holds a byte of text: as it is, as an escape, or, in
// code page 437 text, as the byte's glyph; for UTF-8 a Glyph byte is itself.
enum class ByteForm : unsigned char { Itself, Escape, Glyph };

constexpr std::array<ByteForm, 256> kByteForms = [] {
  std::array<ByteForm, 256> forms{};
  for (int byte = 0; byte < 256; ++byte) {
    if (byte < 0x20 || byte == '"' || byte == '\\') {
      forms[byte] = ByteForm::Escape;
    } else if (byte >= 0x80) {
      forms[byte] = ByteForm::Glyph;
    }
  }
  return forms;
}();

ByteForm form_of(char c) { return kByteForms[static_cast<unsigned char>(c)]; }

}  // namespace

JsonObjectText::JsonObjectText(std::string& out) : out_(out) { out_.clear(); }

void JsonObjectText::put(char byte) {
  if (piece_length_ == piece_.size()) flush();
  piece_[piece_length_++] = byte;
}

void JsonObjectText::put(std::string_view bytes) {
  if (bytes.size() > piece_.size() - piece_length_) {
    flush();
    if (bytes.size() > piece_.size()) {
      out_ += bytes;
      return;
    }
  }
  if (bytes.empty()) return;  // memcpy() takes no null pointer, even for no bytes
  std::memcpy(piece_.data() + piece_length_, bytes.data(), bytes.size());
  piece_length_ += bytes.size();
}

void JsonObjectText::flush() {
  out_.append(piece_.data(), piece_length_);
  piece_length_ = 0;
}

void JsonObjectText::member(std::string_view name) {
  // ,"name": with one check of the room, as it comes before every value.
  const std::size_t length = name.size() + 4;
  assert(length <= piece_.size());  // a name is a short constant
  if (length > piece_.size() - piece_length_) flush();
  char* at = piece_.data() + piece_length_;
  at[0] = empty_ ? '{' : ',';
  at[1] = '"';
  std::memcpy(at + 2, name.data(), name.size());
  at[length - 2] = '"';
  at[length - 1] = ':';
  piece_length_ += length;
  empty_ = false;
}

void JsonObjectText::text(std::string_view name, std::string_view utf8) {
  member(name);
  put_string(utf8, HighBytes::AsThemselves);
}

void JsonObjectText::board_text(std::string_view name, std::string_view bytes) {
  // cp437_text_as_utf8() and the escapes in one pass: a glyph of a byte from
  // 0x80 up needs no escape. That text has a byte's glyph from 0x80 to 0xFE,
  // and U+00A0 for 0xFF (base/cp437.h).
  member(name);
  put_string(bytes, HighBytes::AsGlyphs);
}

void JsonObjectText::put_string(std::string_view bytes, HighBytes high) {
  put('"');
  std::size_t plain = 0;  // the start of the bytes not yet put
  std::array<char, 6> room;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const ByteForm form = form_of(bytes[i]);
    if (form == ByteForm::Itself || (form == ByteForm::Glyph && high == HighBytes::AsThemselves)) {
      continue;
    }
    put(bytes.substr(plain, i - plain));
    plain = i + 1;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (form == ByteForm::Escape) {
      put(escape_of(byte, room));
    } else if (byte == 0xFF) {
      put("\xc2\xa0");
    } else {
      put(cp437_glyph(byte));
    }
  }
  put(bytes.substr(plain));
  put('"');
}

void JsonObjectText::host_text(std::string_view name, std::string_view bytes) {
  if (is_utf8(bytes)) {
    text(name, bytes);
  } else {
    board_text(name, bytes);
  }
}

void JsonObjectText::number(std::string_view name, long long value) {
  member(name);
  char digits[24];  // the longest is the 20 of -9223372036854775808
  const std::to_chars_result end = std::to_chars(digits, digits + sizeof digits, value);
  put(std::string_view(digits, static_cast<std::size_t>(end.ptr - digits)));
}

void JsonObjectText::null(std::string_view name) { value(name, "null"); }

void JsonObjectText::value(std::string_view name, std::string_view json) {
  member(name);
  put(json);
}

void JsonObjectText::close() {
  if (empty_) put('{');
  put('}');
  flush();
}

}  // namespace dl
