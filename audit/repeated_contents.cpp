#include "audit/repeated_contents.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace dl {
namespace {

// The files to look at, by size and then catalogue order.
std::vector<int> by_size(const std::vector<std::uint64_t>& sizes) {
  std::vector<int> order;
  for (int file = 0; file < static_cast<int>(sizes.size()); ++file) {
    if (sizes[file] > 0) order.push_back(file);
  }
  std::sort(order.begin(), order.end(),
            [&](int a, int b) { return sizes[a] != sizes[b] ? sizes[a] < sizes[b] : a < b; });
  return order;
}

struct Progress {
  const ContentProbe& probe;
  int done;
  void add(int files) {
    done += files;
    probe.files_done(done);
  }
};

// Files of one kind so far (one size, the same ends and hash), in
// catalogue order: each is compared with the first file of each content
// before it.
void compare_alike(const std::vector<int>& alike, const ContentProbe& probe,
                   std::vector<int>& earliest, Progress& progress) {
  std::vector<int> firsts;
  for (int file : alike) {
    for (int first : firsts) {
      if (probe.same_bytes(first, file)) {
        earliest[file] = first;
        break;
      }
    }
    if (earliest[file] < 0) firsts.push_back(file);
    progress.add(1);
  }
}

// Splits `files` (catalogue order) by the hash `of` each, keeping that order
// in each part; a file without a hash is done.
std::vector<std::vector<int>> split(const std::vector<int>& files,
                                    const std::function<std::optional<ContentHash>(int)>& of,
                                    Progress& progress) {
  std::vector<std::pair<ContentHash, int>> hashed;
  hashed.reserve(files.size());
  for (int file : files) {
    if (std::optional<ContentHash> hash = of(file)) {
      hashed.emplace_back(*hash, file);
    } else {
      progress.add(1);
    }
  }
  std::sort(hashed.begin(), hashed.end());
  std::vector<std::vector<int>> parts;
  for (std::size_t i = 0; i < hashed.size();) {
    std::size_t end = i + 1;
    while (end < hashed.size() && hashed[end].first == hashed[i].first) ++end;
    if (end - i == 1) {
      progress.add(1);
    } else {
      std::vector<int>& part = parts.emplace_back();
      for (; i < end; ++i) part.push_back(hashed[i].second);
    }
    i = end;
  }
  return parts;
}

}  // namespace

std::vector<bool> files_to_read(const std::vector<std::uint64_t>& sizes) {
  std::vector<bool> read(sizes.size(), false);
  std::vector<int> order = by_size(sizes);
  for (std::size_t i = 0; i + 1 < order.size(); ++i) {
    if (sizes[order[i]] == sizes[order[i + 1]]) read[order[i]] = read[order[i + 1]] = true;
  }
  return read;
}

std::vector<int> find_repeated_contents(const std::vector<std::uint64_t>& sizes,
                                        const ContentProbe& probe) {
  std::vector<int> earliest(sizes.size(), -1);
  std::vector<int> order = by_size(sizes);
  std::vector<std::vector<int>> groups;
  int alone = static_cast<int>(sizes.size());
  for (std::size_t i = 0; i < order.size();) {
    std::size_t end = i + 1;
    while (end < order.size() && sizes[order[end]] == sizes[order[i]]) ++end;
    if (end - i > 1) {
      groups.emplace_back(order.begin() + static_cast<std::ptrdiff_t>(i),
                          order.begin() + static_cast<std::ptrdiff_t>(end));
      alone -= static_cast<int>(end - i);
    }
    i = end;
  }
  order = {};
  Progress progress{probe, 0};
  progress.add(alone);

  for (const std::vector<int>& group : groups) {
    if (group.size() == 2) {
      // Hashes would read both files to save nothing.
      if (probe.same_bytes(group[0], group[1])) earliest[group[1]] = group[0];
      progress.add(2);
      continue;
    }
    const std::uint64_t size = sizes[group[0]];
    const bool has_tail = size > ContentReader::kHead;
    // A file's last bytes are read with its first when an earlier file of
    // the group began alike; the first file of each such start has them
    // read on their own, later.
    // Starts by half their hash: two starts alike in it cost only a read.
    std::unordered_set<std::uint64_t> starts;
    std::unordered_map<int, ContentHash> tails;
    starts.reserve(group.size());
    auto head_of = [&](int file) -> std::optional<ContentHash> {
      std::optional<FileEnds> ends = probe.ends_of(
          file, [&](const ContentHash& head) { return has_tail && starts.count(head.low) > 0; });
      if (!ends) return std::nullopt;
      starts.insert(ends->head.low);
      if (ends->tail) tails[file] = *ends->tail;
      return ends->head;
    };
    auto tail_of = [&](int file) -> std::optional<ContentHash> {
      auto found = tails.find(file);
      if (found != tails.end()) return found->second;
      return probe.tail_of(file);
    };
    for (const std::vector<int>& same_start : split(group, head_of, progress)) {
      if (same_start.size() == 2 || !has_tail) {
        compare_alike(same_start, probe, earliest, progress);
        continue;
      }
      for (const std::vector<int>& alike : split(same_start, tail_of, progress)) {
        if (alike.size() == 2 || size <= 2 * ContentReader::kHead) {
          compare_alike(alike, probe, earliest, progress);
          continue;
        }
        for (const std::vector<int>& same_hash : split(alike, probe.hash_of, progress)) {
          compare_alike(same_hash, probe, earliest, progress);
        }
      }
    }
  }
  return earliest;
}

}  // namespace dl
