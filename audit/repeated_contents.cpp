#include "audit/repeated_contents.h"

#include <map>

namespace dl {

std::vector<int> find_repeated_contents(const std::vector<std::optional<std::uint64_t>>& sizes,
                                        const ContentProbe& probe) {
  int files = static_cast<int>(sizes.size());
  std::vector<int> earliest(sizes.size(), -1);
  // Files of each size, in catalogue order.
  std::map<std::uint64_t, std::vector<int>> by_size;
  for (int file = 0; file < files; ++file) {
    if (sizes[file] && *sizes[file] > 0) by_size[*sizes[file]].push_back(file);
  }

  int done = files;
  for (const auto& [size, group] : by_size) {
    if (group.size() > 1) done -= static_cast<int>(group.size());
  }
  probe.files_done(done);

  for (const auto& [size, group] : by_size) {
    if (group.size() < 2) continue;
    if (group.size() == 2) {
      // A hash would read both files in full to save nothing.
      if (probe.same_bytes(group[0], group[1])) earliest[group[1]] = group[0];
      done += 2;
      probe.files_done(done);
      continue;
    }
    std::vector<std::pair<int, ContentHash>> hashed;
    for (int file : group) {
      if (std::optional<ContentHash> hash = probe.hash_of(file)) hashed.emplace_back(file, *hash);
      probe.files_done(++done);
    }
    // Per hash, the first file of each content met so far.
    std::map<ContentHash, std::vector<int>> firsts;
    for (const auto& [file, hash] : hashed) {
      std::vector<int>& contents = firsts[hash];
      for (int first : contents) {
        if (probe.same_bytes(first, file)) {
          earliest[file] = first;
          break;
        }
      }
      if (earliest[file] < 0) contents.push_back(file);
    }
  }
  return earliest;
}

}  // namespace dl
