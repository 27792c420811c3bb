#include "audit/unified_diff.h"

#include <algorithm>
#include <cassert>
#include <set>
#include <utility>

namespace dl {
namespace {

constexpr std::size_t kContext = 3;

// The old file's lines: where each begins.
class Lines {
 public:
  explicit Lines(std::string_view bytes) : bytes_(bytes) {
    if (bytes.empty()) return;
    starts_.push_back(0);
    // Every LF but a last byte's begins a line.
    for (std::size_t at = bytes.find('\n'); at != std::string_view::npos && at + 1 < bytes.size();
         at = bytes.find('\n', at + 1)) {
      starts_.push_back(at + 1);
    }
  }
  std::size_t count() const { return starts_.size(); }
  // The first byte of line `index`; the end of the file for count().
  std::size_t begin(std::size_t index) const {
    return index < count() ? starts_[index] : bytes_.size();
  }
  std::string_view line(std::size_t index) const {
    return bytes_.substr(begin(index), begin(index + 1) - begin(index));
  }
  // Whether `offset` is where a line begins, or would: after an LF.
  bool starts_line(std::size_t offset) const { return offset == 0 || bytes_[offset - 1] == '\n'; }
  // The line that holds byte `offset`; count() at the end of the file.
  std::size_t holding(std::size_t offset) const {
    if (offset >= bytes_.size()) return count();
    return static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), offset) -
                                    starts_.begin()) -
           1;
  }

 private:
  std::string_view bytes_;
  std::vector<std::size_t> starts_;
};

// Old lines [first, last) and what takes their place.
struct Block {
  std::size_t first = 0;
  std::size_t last = 0;
  std::string bytes{};
  std::vector<std::string> reasons{};
};

// The lines a change touches: for an insertion at the start of a line, none
// (it goes before that line, or after the last line when that ends in an LF).
void lines_of(const Lines& lines, const ByteChange& change, std::size_t& first, std::size_t& last) {
  first = lines.holding(change.start);
  if (change.end > change.start) {
    last = lines.holding(change.end - 1) + 1;
  } else if (lines.starts_line(change.start)) {
    last = first;
  } else {
    if (first == lines.count()) --first;  // after a last line without its LF
    last = first + 1;
  }
}

// The changes as blocks of whole lines. A block whose new bytes would not end
// in an LF takes in the next old line, so that every new line but the file's
// last ends as a line must.
std::vector<Block> blocks_of(const Lines& lines, std::string_view old_bytes,
                             const std::vector<ByteChange>& changes) {
  std::vector<Block> blocks;
  std::size_t next = 0;
  while (next < changes.size()) {
    Block block;
    lines_of(lines, changes[next], block.first, block.last);
    std::size_t taken = next;  // changes [next, taken) are in the block
    for (;;) {
      while (taken < changes.size()) {
        std::size_t first = 0;
        std::size_t last = 0;
        lines_of(lines, changes[taken], first, last);
        if (taken > next && first >= block.last) break;
        block.last = std::max(block.last, last);
        ++taken;
      }
      block.bytes.clear();
      std::size_t at = lines.begin(block.first);
      for (std::size_t i = next; i < taken; ++i) {
        block.bytes.append(old_bytes.substr(at, changes[i].start - at));
        block.bytes.append(changes[i].bytes);
        at = changes[i].end;
      }
      block.bytes.append(old_bytes.substr(at, lines.begin(block.last) - at));
      bool ends_a_line = block.bytes.empty() || block.bytes.back() == '\n';
      if (ends_a_line || block.last >= lines.count()) break;
      ++block.last;
    }
    for (std::size_t i = next; i < taken; ++i) {
      for (const std::string& reason : changes[i].reasons) block.reasons.push_back(reason);
    }
    next = taken;
    blocks.push_back(std::move(block));
  }
  return blocks;
}

std::vector<std::string_view> split_lines(std::string_view bytes) {
  std::vector<std::string_view> split;
  while (!bytes.empty()) {
    std::size_t line_feed = bytes.find('\n');
    std::size_t length = line_feed == std::string_view::npos ? bytes.size() : line_feed + 1;
    split.push_back(bytes.substr(0, length));
    bytes.remove_prefix(length);
  }
  return split;
}

void add_line(std::string& diff, char mark, std::string_view line) {
  diff += mark;
  diff.append(line);
  if (line.empty() || line.back() != '\n') diff += "\n\\ No newline at end of file\n";
}

// A hunk's range: its first line counted from 1 and its length, the length
// left out when it is 1; an empty range names the line before it.
std::string range(std::size_t first, std::size_t count) {
  if (count == 0) return std::to_string(first) + ",0";
  if (count == 1) return std::to_string(first + 1);
  return std::to_string(first + 1) + "," + std::to_string(count);
}

std::string shown_reason(std::string reason) {
  for (char& c : reason) {
    unsigned char byte = static_cast<unsigned char>(c);
    if (byte < 32 || byte == 127) c = '?';
  }
  return reason;
}

std::string quoted_path(const std::string& path) {
  bool plain = !path.empty() && std::all_of(path.begin(), path.end(), [](char c) {
    return c > ' ' && c < 127 && c != '"' && c != '\\';
  });
  if (plain) return path;
  std::string quoted = "\"";
  for (char c : path) {
    unsigned char byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': quoted += "\\\""; break;
      case '\\': quoted += "\\\\"; break;
      case '\t': quoted += "\\t"; break;
      case '\n': quoted += "\\n"; break;
      default:
        if (byte < 32 || byte >= 127) {
          quoted += '\\';
          quoted += static_cast<char>('0' + (byte >> 6));
          quoted += static_cast<char>('0' + ((byte >> 3) & 7));
          quoted += static_cast<char>('0' + (byte & 7));
        } else {
          quoted += c;
        }
    }
  }
  return quoted + "\"";
}

}  // namespace

std::string with_changes(std::string_view old_bytes, const std::vector<ByteChange>& changes) {
  std::string changed;
  changed.reserve(old_bytes.size());
  std::size_t at = 0;
  for (const ByteChange& change : changes) {
    changed.append(old_bytes.substr(at, change.start - at));
    changed += change.bytes;
    at = change.end;
  }
  changed.append(old_bytes.substr(at));
  return changed;
}

std::string unified_diff(const std::string& path, std::string_view old_bytes,
                         const std::vector<ByteChange>& changes) {
  const Lines lines(old_bytes);
  std::vector<Block> blocks = blocks_of(lines, old_bytes, changes);
  if (blocks.empty()) return "";
  std::string diff = "--- " + quoted_path(path) + "\n+++ " + quoted_path(path) + "\n";
  // Lines the new file has more than the old, before the hunk being written.
  std::ptrdiff_t shift = 0;
  std::size_t next = 0;
  while (next < blocks.size()) {
    std::size_t end = next + 1;
    while (end < blocks.size() && blocks[end].first - blocks[end - 1].last <= 2 * kContext) ++end;
    const std::size_t first = blocks[next].first > kContext ? blocks[next].first - kContext : 0;
    const std::size_t last = std::min(lines.count(), blocks[end - 1].last + kContext);
    std::string body;
    std::vector<std::string> reasons;
    std::set<std::string> told;  // a hunk may mend thousands of findings
    std::size_t new_count = 0;
    std::size_t line = first;
    for (std::size_t b = next; b < end; ++b) {
      const Block& block = blocks[b];
      for (; line < block.first; ++line, ++new_count) add_line(body, ' ', lines.line(line));
      for (; line < block.last; ++line) add_line(body, '-', lines.line(line));
      for (std::string_view added : split_lines(block.bytes)) {
        add_line(body, '+', added);
        ++new_count;
      }
      for (const std::string& reason : block.reasons) {
        std::string shown = shown_reason(reason);
        if (told.insert(shown).second) reasons.push_back(std::move(shown));
      }
    }
    for (; line < last; ++line, ++new_count) add_line(body, ' ', lines.line(line));
    const std::size_t old_count = last - first;
    const std::size_t new_first =
        static_cast<std::size_t>(static_cast<std::ptrdiff_t>(first) + shift);
    diff += "@@ -" + range(first, old_count) + " +" + range(new_first, new_count) + " @@";
    for (std::size_t i = 0; i < reasons.size(); ++i) diff += (i == 0 ? " " : "; ") + reasons[i];
    diff += '\n';
    diff += body;
    shift += static_cast<std::ptrdiff_t>(new_count) - static_cast<std::ptrdiff_t>(old_count);
    next = end;
  }
  return diff;
}

}  // namespace dl
