// Which files repeat the bytes of an earlier file, found with as little
// reading as the sizes allow, a file of a size group at a time:
//   size 0, gone or not readable  => not looked at
//   a size no other file has      => not read
//   a size exactly two files share => the two compared byte for byte
//   a size more files share       => the first kHead bytes of each hashed,
//                                    then, of files alike in those, three or
//                                    more, the last kHead bytes; files alike
//                                    in both and longer than both, three or
//                                    more, each hashed whole; a file still
//                                    alike with others is compared with the
//                                    earlier files of its kind, the first of
//                                    each content only, until one is equal
// Equal bytes are always seen in a byte compare, so a hash collision never
// makes two files the same.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audit/file_contents.h"

namespace dl {

// How the files are read; files are known by their index. A file that cannot
// be read (none) takes no further part.
struct ContentProbe {
  // The hash of the first bytes, and of the last as well when `tail_wanted`
  // says so of the first.
  std::function<std::optional<FileEnds>(
      int file, const std::function<bool(const ContentHash& head)>& tail_wanted)>
      ends_of;
  std::function<std::optional<ContentHash>(int file)> tail_of;  // the last bytes alone
  std::function<std::optional<ContentHash>(int file)> hash_of;
  std::function<bool(int first, int second)> same_bytes;
  // How many files are done with: at the start, and as each is.
  std::function<void(int files)> files_done;
};

// `sizes` in catalogue order, 0 for a file not to be looked at. Gives for
// every file the index of the earliest file before it with the same bytes, or
// -1.
std::vector<int> find_repeated_contents(const std::vector<std::uint64_t>& sizes,
                                        const ContentProbe& probe);

// Whether a file of this size is read at all: it shares its size with
// another (`sizes` as above).
std::vector<bool> files_to_read(const std::vector<std::uint64_t>& sizes);

}  // namespace dl
