// A directory's entries as getdents64() gives them: records of varying length
// one after another, each a dirent64 whose d_reclen is the distance to the
// next (a multiple of 8, so a buffer aligned for one is aligned for all).
// Read so, a listing costs no directory stream and no copy of any name.
#pragma once

#include <dirent.h>

#include <cstddef>

namespace dl::host {

// Calls `visit(entry)` for each of the `size` bytes of records at `records`,
// in their order.
template <typename Visit>
void for_each_record(const char* records, std::size_t size, Visit&& visit) {
  static_assert(sizeof(dirent) == sizeof(dirent64) &&
                offsetof(dirent, d_name) == offsetof(dirent64, d_name));
  for (std::size_t at = 0; at < size;) {
    const auto* entry = reinterpret_cast<const dirent*>(records + at);
    at += entry->d_reclen;
    visit(*entry);
  }
}

// "." or "..", which every listing holds.
inline bool is_dot_entry(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

}  // namespace dl::host
