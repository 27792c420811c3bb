// A unified diff of one file, as `patch -p0` applies it: the old file's
// lines, each its bytes up to and including an LF, changed by byte ranges.
// Whatever a line holds (CR, NUL, 0x1A, any byte) stays in it, so a listing's
// CR LF ends and its 0x1A tail go through patch as they are; the last line
// may lack its LF ("\ No newline at end of file"). Three lines of context;
// changes closer than seven lines share a hunk.
//
//   --- downloads/DIR02
//   +++ downloads/DIR02
//   @@ -2,5 +2,4 @@ OLD      ZIP  IN D:DIR02 NOT FOUND ON DISK
//    PKZ110.EXE   99000  PKZIP 1.10 archiver<CR>
//    LIST75.ZIP   41212  LIST text viewer<CR>
//   -OLD.ZIP      12000  Removed from the board years ago<CR>
//    ...
//
// What each hunk mends is its header's trailing text, after the second "@@",
// which patch reads past: the reasons of its changes, each once, joined by
// "; ", every byte below 32 and 127 shown as "?". A path of anything but printable ASCII
// without blanks, '"' or '\' is written in quotes with C escapes, as GNU diff
// writes it and patch reads it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace dl {

// The bytes [start, end) of the old file replaced by `bytes`: an insertion
// when start == end, a removal when `bytes` is empty.
struct ByteChange {
  std::size_t start = 0;
  std::size_t end = 0;
  std::string bytes{};
  std::vector<std::string> reasons{};  // what the change mends
};

// "--- PATH", "+++ PATH" and the hunks that make of `old_bytes` the bytes
// with every change made. `changes` are in order and do not overlap; empty
// when there are none.
std::string unified_diff(const std::string& path, std::string_view old_bytes,
                         const std::vector<ByteChange>& changes);

// `old_bytes` with every change made, as patch leaves them.
std::string with_changes(std::string_view old_bytes, const std::vector<ByteChange>& changes);

}  // namespace dl
