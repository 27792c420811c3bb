// Which files repeat the bytes of an earlier file, found with as little
// reading as the sizes allow:
//   size 0, or gone             => not looked at
//   a size no other file has    => not read
//   a size exactly two files share => the two compared byte for byte
//   a size more files share     => each file hashed; a file is compared with
//                                  the earlier files of its hash, the first of
//                                  each content only, until one is equal
// Equal bytes are always seen in a byte compare, so a hash collision never
// makes two files the same.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "audit/file_contents.h"

namespace dl {

// How the files are read; files are known by their index.
struct ContentProbe {
  std::function<std::optional<ContentHash>(int file)> hash_of;  // none: gone
  std::function<bool(int first, int second)> same_bytes;
  // How many files are done with, after each file read and at the start.
  std::function<void(int files)> files_done;
};

// `sizes` in catalogue order, none for a file that is gone. Gives for every
// file the index of the earliest file before it with the same bytes, or -1.
std::vector<int> find_repeated_contents(const std::vector<std::optional<std::uint64_t>>& sizes,
                                        const ContentProbe& probe);

}  // namespace dl
