#include "host/disk/listed_directories.h"

#include <sys/inotify.h>
#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

namespace dl::host {
namespace {

// What changes a listing: an entry made, removed or renamed, the directory
// itself moved or removed. A file's content, mode or owner is no entry's name
// or kind.
constexpr std::uint32_t kEntryChanges =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

bool same_times(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool same_directory(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino && same_times(a.st_mtim, b.st_mtim) &&
         same_times(a.st_ctim, b.st_ctim);
}

std::size_t index_of(char letter) {
  assert(letter >= kFirstDrive && letter <= kLastDrive);
  return static_cast<std::size_t>(letter - kFirstDrive);
}

}  // namespace

bool ListedDirectories::begin(char letter, int directory) noexcept {
  Kept& drive = drives_[index_of(letter)];
  if (drive.kept || listing_ != 0) return false;
  // Made for the first directory kept: a run whose target check reads no
  // directory has no watch.
  if (!events_.is_open()) events_ = system::Fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  if (!events_.is_open()) return false;
  // The directory that is open, whatever its path names by now.
  char open_directory[40];
  std::snprintf(open_directory, sizeof open_directory, "/proc/self/fd/%d", directory);
  const int watch = ::inotify_add_watch(events_.get(), open_directory, kEntryChanges | IN_ONLYDIR);
  if (watch < 0) return false;
  drive = Kept{};
  drive.watch = watch;
  if (::fstat(directory, &drive.status) != 0) {
    drive.watch = -1;
    return false;
  }
  listing_ = letter;
  return true;
}

bool ListedDirectories::add(const dirent& entry) noexcept {
  assert(listing_ != 0);
  ListedEntries& listed = drives_[index_of(listing_)].listed;
  try {
    listed.entries.push_back({static_cast<std::uint32_t>(listed.names.size()), entry.d_type});
    listed.names.append(entry.d_name);
    listed.names.push_back('\0');
  } catch (const std::bad_alloc&) {
    abandon();
    return false;
  }
  return true;
}

void ListedDirectories::end() noexcept {
  assert(listing_ != 0);
  drives_[index_of(listing_)].kept = true;
  listing_ = 0;
}

void ListedDirectories::abandon() noexcept {
  if (listing_ == 0) return;
  drives_[index_of(listing_)] = Kept{};
  listing_ = 0;
}

void ListedDirectories::read_events() {
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(events_.get(), buffer, sizeof buffer);
    if (got <= 0) {
      // Nothing more has come (EAGAIN); any other failure tells nothing of
      // what changed, so nothing is trusted.
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && errno == EAGAIN) return;
      for (Kept& drive : drives_) drive = Kept{};
      return;
    }
    for (ssize_t at = 0; at < got;) {
      inotify_event event;
      std::memcpy(&event, buffer + at, sizeof event);
      at += static_cast<ssize_t>(sizeof event + event.len);
      for (Kept& drive : drives_) {
        // An overflow of the queue may have lost any event.
        if ((event.mask & IN_Q_OVERFLOW) != 0 || (drive.kept && drive.watch == event.wd)) {
          drive = Kept{};
        }
      }
    }
  }
}

std::optional<ListedEntries> ListedDirectories::take(char letter, int directory) {
  if (!events_.is_open()) return std::nullopt;
  read_events();
  Kept& drive = drives_[index_of(letter)];
  if (!drive.kept) return std::nullopt;
  struct stat now {};
  std::optional<ListedEntries> listed;
  if (::fstat(directory, &now) == 0 && same_directory(now, drive.status)) {
    listed = std::move(drive.listed);
  }
  ::inotify_rm_watch(events_.get(), drive.watch);
  drive = Kept{};
  return listed;
}

}  // namespace dl::host
