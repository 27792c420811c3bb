#include "main/json_text.h"

#include <array>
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

// The escape of an ASCII byte that a JSON string may not hold as it is.
void append_escape(std::string& out, unsigned char byte) {
  static const char digits[] = "0123456789abcdef";
  switch (byte) {
    case '"': out += "\\\""; break;
    case '\\': out += "\\\\"; break;
    case 0x08: out += "\\b"; break;
    case 0x09: out += "\\t"; break;
    case 0x0A: out += "\\n"; break;
    case 0x0C: out += "\\f"; break;
    case 0x0D: out += "\\r"; break;
    default:
      out += "\\u00";
      out += digits[byte >> 4];
      out += digits[byte & 0x0F];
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

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (form_of(text[i]) != ByteForm::Escape) continue;
    out.append(text.data() + plain, i - plain);
    plain = i + 1;
    append_escape(out, static_cast<unsigned char>(text[i]));
  }
  out.append(text.data() + plain, text.size() - plain);
  out += '"';
}

JsonObjectText::JsonObjectText(std::string& out) : out_(out) { out_.clear(); }

void JsonObjectText::member(std::string_view name) {
  // ,"name": in one append, as every name the document has fits the piece.
  char piece[32];
  const char before = out_.empty() ? '{' : ',';
  if (name.size() > sizeof piece - 4) {
    out_ += before;
    out_ += '"';
    out_ += name;
    out_.append("\":", 2);
    return;
  }
  piece[0] = before;
  piece[1] = '"';
  std::memcpy(piece + 2, name.data(), name.size());
  piece[name.size() + 2] = '"';
  piece[name.size() + 3] = ':';
  out_.append(piece, name.size() + 4);
}

void JsonObjectText::text(std::string_view name, std::string_view utf8) {
  member(name);
  append_json_string(out_, utf8);
}

void JsonObjectText::board_text(std::string_view name, std::string_view bytes) {
  // cp437_text_as_utf8() and append_json_string() in one pass: a glyph of a
  // byte from 0x80 up needs no escape. That text has a byte's glyph from 0x80
  // to 0xFE, and U+00A0 for 0xFF (base/cp437.h).
  member(name);
  out_ += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const ByteForm form = form_of(bytes[i]);
    if (form == ByteForm::Itself) continue;
    out_.append(bytes.data() + plain, i - plain);
    plain = i + 1;
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (form == ByteForm::Escape) {
      append_escape(out_, byte);
    } else if (byte == 0xFF) {
      out_.append("\xc2\xa0", 2);
    } else {
      out_ += cp437_glyph(byte);
    }
  }
  out_.append(bytes.data() + plain, bytes.size() - plain);
  out_ += '"';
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
  out_.append(digits, static_cast<std::size_t>(end.ptr - digits));
}

void JsonObjectText::null(std::string_view name) { value(name, "null"); }

void JsonObjectText::value(std::string_view name, std::string_view json) {
  member(name);
  out_ += json;
}

void JsonObjectText::close() { out_ += out_.empty() ? "{}" : "}"; }

}  // namespace dl
