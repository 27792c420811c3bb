#include "main/json_text.h"

#include <cstdint>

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

bool needs_escape(unsigned char byte) { return byte < 0x20 || byte == '"' || byte == '\\'; }

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  out += '"';
  std::size_t plain = 0;  // the start of the bytes not yet appended
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (!needs_escape(byte)) continue;
    out.append(text, plain, i - plain);
    plain = i + 1;
    append_escape(out, byte);
  }
  out.append(text, plain, text.size() - plain);
  out += '"';
}

JsonObjectText::JsonObjectText(std::string& out) : out_(out) { out_.clear(); }

void JsonObjectText::member(const char* name) {
  out_ += out_.empty() ? '{' : ',';
  out_ += '"';
  out_ += name;
  out_ += "\":";
}

void JsonObjectText::text(const char* name, std::string_view utf8) {
  member(name);
  append_json_string(out_, utf8);
}

void JsonObjectText::board_text(const char* name, std::string_view bytes) {
  // cp437_text_as_utf8() and append_json_string() in one pass: a glyph of a
  // byte from 0x80 up needs no escape.
  member(name);
  out_ += '"';
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80) {
      out_ += cp437_text_as_utf8(std::string_view(&c, 1));
    } else if (needs_escape(byte)) {
      append_escape(out_, byte);
    } else {
      out_ += c;
    }
  }
  out_ += '"';
}

void JsonObjectText::host_text(const char* name, std::string_view bytes) {
  if (is_utf8(bytes)) {
    text(name, bytes);
  } else {
    board_text(name, bytes);
  }
}

void JsonObjectText::number(const char* name, long long value) {
  member(name);
  out_ += std::to_string(value);
}

void JsonObjectText::null(const char* name) { value(name, "null"); }

void JsonObjectText::value(const char* name, std::string_view json) {
  member(name);
  out_ += json;
}

void JsonObjectText::close() { out_ += out_.empty() ? "{}" : "}"; }

}  // namespace dl
