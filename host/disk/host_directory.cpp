#include "host/disk/host_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string_view>
#include <utility>

#include "base/dos_name.h"
#include "base/failure.h"
#include "base/packed_name.h"
#include "host/disk/directory_records.h"
#include "host/disk/host_error.h"
#include "host/disk/listed_directories.h"
#include "host/system.h"

namespace dl::host {
namespace {

[[noreturn]] void raise_host(HostOp operation, int error_number) {
  raise(error_code_for(operation, error_number));
}

// Whether a stat's errno says only that there is no file there: the entry
// went, or a link leads nowhere (or nowhere this user may look).
bool finds_nothing(int error_number) {
  switch (error_number) {
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
    case EACCES:
    case ENAMETOOLONG:
    case EOVERFLOW: return true;
    default: return false;
  }
}

// A visible entry as the listing first meets it.
struct Regular {
  std::string dos_name;
  std::string host_name;
};

// Of entries seen by one DOS name, the drive shows the one named exactly so,
// else the lowest host name; sorted by DOS name, that one comes first.
bool shown_first(const Regular& a, const Regular& b) {
  if (a.dos_name != b.dos_name) return a.dos_name < b.dos_name;
  bool a_exact = a.host_name == a.dos_name;
  bool b_exact = b.host_name == b.dos_name;
  if (a_exact != b_exact) return a_exact;
  return a.host_name < b.host_name;
}

// shown_first() for files seen by their case: the exact name has no
// lower-case bits, and of two others the lower bits are the lower host name.
bool seen_first(const SeenFile& a, const SeenFile& b) {
  if (a.dos_name != b.dos_name) return a.dos_name < b.dos_name;
  return a.lower_case < b.lower_case;
}

// `entries` in ascending byte order of host names, each moved once. The
// names are sorted side by side, not through the entries around them.
void sort_by_host_name(std::vector<HostEntry>& entries) {
  // A name's first 16 bytes as two integers that order as the bytes do
  // (big-endian, 0x00-filled: no host name holds a 0x00), so that most
  // comparisons need no look at the texts.
  struct Named {
    std::uint64_t first = 0;
    std::uint64_t second = 0;
    std::string_view name;
    std::size_t index = 0;
  };
  auto word_at = [](std::string_view name, std::size_t from) {
    std::uint64_t word = 0;
    for (std::size_t i = from; i < from + 8; ++i) {
      word = word << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
    }
    return word;
  };
  std::vector<Named> order;
  order.reserve(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const std::string_view name = entries[i].host_name;
    order.push_back({word_at(name, 0), word_at(name, 8), name, i});
  }
  std::sort(order.begin(), order.end(), [](const Named& a, const Named& b) {
    if (a.first != b.first) return a.first < b.first;
    if (a.second != b.second) return a.second < b.second;
    return a.name < b.name;
  });
  std::vector<HostEntry> sorted;
  sorted.reserve(entries.size());
  for (const Named& named : order) sorted.push_back(std::move(entries[named.index]));
  entries = std::move(sorted);
}

}  // namespace

namespace {

int open_directory(const std::string& path) {
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

}  // namespace

HostDirectory::HostDirectory(const std::string& path) : HostDirectory(open_directory(path)) {}

std::unique_ptr<HostDirectory> HostDirectory::open_if_there(const std::string& path) {
  const int descriptor = open_directory(path);
  if (descriptor < 0 && finds_nothing(errno)) return nullptr;
  return std::unique_ptr<HostDirectory>(new HostDirectory(descriptor));
}

HostDirectory::HostDirectory(int descriptor) : descriptor_(descriptor) {
  if (descriptor_ < 0) raise_host(HostOp::List, errno);
  struct stat status {};
  if (::fstat(descriptor_, &status) != 0) {
    const int error_number = errno;
    ::close(descriptor_);
    raise_host(HostOp::List, error_number);
  }
  owner_ = status.st_uid;
}

HostDirectory::~HostDirectory() { ::close(descriptor_); }

int HostDirectory::fd() const { return descriptor_; }

std::vector<std::string> HostDirectory::visible_names(const ListedEntries* listed) {
  std::vector<PackedName> packed;
  for_each_visible(
      [&](const FoldedName& folded, const char*) { packed.push_back(folded.dos_name); }, listed);
  std::sort(packed.begin(), packed.end());
  packed.erase(std::unique(packed.begin(), packed.end()), packed.end());
  std::vector<std::string> names;
  names.reserve(packed.size());
  for (const PackedName& name : packed) names.push_back(unpack(name));
  return names;
}

std::vector<HostEntry> HostDirectory::host_entries() {
  std::vector<HostEntry> entries;
  std::vector<Regular> regular;
  for_each_entry([&](const dirent& entry) {
    std::string_view name = entry.d_name;
    if (name == "." || name == "..") return;
    std::optional<HiddenReason> hidden;
    switch (kind_of(entry.d_name, entry.d_type)) {
      case Kind::Gone: return;
      case Kind::RegularFile:
        if (std::optional<std::string> dos_name = dos_name_of_host_entry(name)) {
          regular.push_back(Regular{std::move(*dos_name), entry.d_name});
          return;
        }
        hidden = HiddenReason::NotAnEightThreeName;
        break;
      case Kind::Directory: hidden = HiddenReason::Directory; break;
      case Kind::Other: hidden = HiddenReason::NotARegularFile; break;
      case Kind::LinkToOther: hidden = HiddenReason::LinkNotFollowed; break;
      case Kind::BrokenLink: hidden = HiddenReason::BrokenLink; break;
    }
    entries.push_back({entry.d_name, "", hidden, ""});
  });
  std::sort(regular.begin(), regular.end(), shown_first);
  for (std::size_t i = 0; i < regular.size(); ++i) {
    Regular& shown = regular[i];
    entries.push_back({shown.host_name, shown.dos_name, std::nullopt, ""});
    for (; i + 1 < regular.size() && regular[i + 1].dos_name == shown.dos_name; ++i) {
      entries.push_back({regular[i + 1].host_name, "", HiddenReason::SameDosName, shown.host_name});
    }
  }
  std::sort(entries.begin(), entries.end(),
            [](const HostEntry& a, const HostEntry& b) { return a.host_name < b.host_name; });
  return entries;
}

SeenEntries HostDirectory::seen_entries(HiddenEntries gathered, const ListedEntries* listed) {
  SeenEntries seen;
  std::vector<SeenFile>& files = seen.visible;
  std::vector<HostEntry>& hidden = seen.hidden;
  const bool gathering = gathered == HiddenEntries::Gathered;
  auto see = [&](const char* host_name, unsigned char type) {
    if (is_dot_entry(host_name)) return;
    HiddenReason reason = HiddenReason::NotAnEightThreeName;
    switch (kind_of(host_name, type)) {
      case Kind::Gone: return;
      case Kind::RegularFile: {
        const FoldedName folded = fold_host_entry(host_name);
        if (folded.length != 0) {
          files.push_back({folded.dos_name, folded.lower_case});
          return;
        }
        break;
      }
      case Kind::Directory: reason = HiddenReason::Directory; break;
      case Kind::Other: reason = HiddenReason::NotARegularFile; break;
      case Kind::LinkToOther: reason = HiddenReason::LinkNotFollowed; break;
      case Kind::BrokenLink: reason = HiddenReason::BrokenLink; break;
    }
    if (gathering) hidden.push_back({host_name, "", reason, ""});
  };
  for_each_entry([&](const dirent& entry) { see(entry.d_name, entry.d_type); }, listed);
  // The first of each DOS name is the file; the others are hidden behind it.
  std::sort(files.begin(), files.end(), seen_first);
  std::size_t kept = 0;
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (kept != 0 && files[i].dos_name == files[kept - 1].dos_name) {
      if (!gathering) continue;
      hidden.push_back(
          {host_name_of(files[i]), "", HiddenReason::SameDosName, host_name_of(files[kept - 1])});
    } else {
      files[kept++] = files[i];
    }
  }
  files.resize(kept);
  sort_by_host_name(hidden);
  return seen;
}

std::optional<std::string> HostDirectory::find(const std::string& dos_name) {
  if (!is_dos_name(dos_name)) return std::nullopt;
  // Most lookups end here.
  if (is_regular(dos_name.c_str(), DT_UNKNOWN)) return dos_name;
  const PackedName wanted = pack(dos_name);
  std::optional<std::string> lowest;
  for_each_visible([&](const FoldedName& folded, const char* host_name) {
    if (folded.dos_name == wanted && (!lowest || host_name < *lowest)) lowest = host_name;
  });
  return lowest;
}

std::vector<HostEntry> HostDirectory::area_entries() {
  std::vector<HostEntry> entries;
  // Room for an area of the usual size: grown from none, the entries would
  // move six times over.
  entries.reserve(64);
  for_each_entry([&](const dirent& entry) {
    std::string_view name = entry.d_name;
    if (name == "." || name == "..") return;
    HostEntry found{entry.d_name, "", std::nullopt, ""};
    switch (kind_of(entry.d_name, entry.d_type)) {
      case Kind::Gone: return;
      case Kind::RegularFile: break;
      case Kind::Directory: found.hidden = HiddenReason::Directory; break;
      case Kind::Other: found.hidden = HiddenReason::NotARegularFile; break;
      case Kind::LinkToOther: found.hidden = HiddenReason::LinkNotFollowed; break;
      case Kind::BrokenLink: found.hidden = HiddenReason::BrokenLink; break;
    }
    entries.push_back(std::move(found));
  });
  return entries;
}

std::optional<std::uint64_t> HostDirectory::regular_size(const std::string& host_name) const {
  std::optional<struct stat> status = regular_status(host_name);
  if (!status) return std::nullopt;
  return static_cast<std::uint64_t>(status->st_size);
}

std::optional<struct stat> HostDirectory::regular_status(const std::string& host_name) const {
  // One look for a file, two for a link: the one that judges it, the one
  // that follows it.
  struct stat status {};
  if (!stat_entry(host_name.c_str(), AT_SYMLINK_NOFOLLOW, status)) return std::nullopt;
  if (S_ISLNK(status.st_mode)) {
    if (!trusts(status.st_uid) || !stat_entry(host_name.c_str(), 0, status)) return std::nullopt;
  }
  if (!S_ISREG(status.st_mode)) return std::nullopt;
  return status;
}

std::optional<std::string> HostDirectory::trusted_link_target(const std::string& host_name) const {
  system::Fd link(::openat(fd(), host_name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
  if (!link.is_open()) return std::nullopt;
  struct stat status {};
  if (::fstat(link.get(), &status) != 0) raise_host(HostOp::Open, errno);
  if (!S_ISLNK(status.st_mode) || !trusts(status.st_uid)) return std::nullopt;
  std::string target(PATH_MAX, '\0');
  const ssize_t length = ::readlinkat(link.get(), "", target.data(), target.size());
  if (length <= 0 || static_cast<std::size_t>(length) == target.size()) return std::nullopt;
  target.resize(static_cast<std::size_t>(length));
  return target;
}

bool HostDirectory::is_link(const std::string& host_name) const {
  struct stat status {};
  return stat_entry(host_name.c_str(), AT_SYMLINK_NOFOLLOW, status) && S_ISLNK(status.st_mode);
}

// Calls `visit(entry)` for every entry of the directory, in its own order:
// the entries of `listed` when given. Read now, the entries come straight
// from the descriptor into a buffer of the call's own: a run of --areas holds
// hundreds of directories open at once, and a directory stream would keep a
// buffer of 32 KiB for each of them.
template <typename Visit>
void HostDirectory::for_each_entry(Visit&& visit, const ListedEntries* listed) {
  if (listed != nullptr) {
    for_each_record(listed->records.data(), listed->records.size(), visit);
    return;
  }
  if (listed_ && ::lseek(descriptor_, 0, SEEK_SET) != 0) raise_host(HostOp::List, errno);
  listed_ = true;
  alignas(dirent64) char buffer[32 * 1024];
  for (;;) {
    const ssize_t got = ::getdents64(descriptor_, buffer, sizeof buffer);
    if (got < 0) raise_host(HostOp::List, errno);
    if (got == 0) return;
    for_each_record(buffer, static_cast<std::size_t>(got), visit);
  }
}

// Calls `visit(folded, host_name)` for every visible entry, in the
// directory's own order: the entries of `listed` when given.
template <typename Visit>
void HostDirectory::for_each_visible(Visit&& visit, const ListedEntries* listed) {
  for_each_entry(
      [&](const dirent& entry) {
        const FoldedName folded = fold_host_entry(entry.d_name);
        if (folded.length != 0 && is_regular(entry.d_name, entry.d_type)) {
          visit(folded, entry.d_name);
        }
      },
      listed);
}

bool HostDirectory::trusts(uid_t link_owner) const {
  return link_owner == 0 || link_owner == owner_ || link_owner == ::geteuid();
}

// A trusted symbolic link counts as what it points to; any other link, a
// dangling or looping one among them, is no file.
bool HostDirectory::looked_up_regular(const char* host_name, unsigned char type) const {
  assert(type != DT_REG);  // told by is_regular()
  if (type != DT_LNK && type != DT_UNKNOWN) return false;
  struct stat status {};
  if (!stat_entry(host_name, AT_SYMLINK_NOFOLLOW, status)) return false;
  if (S_ISREG(status.st_mode)) return true;
  if (!S_ISLNK(status.st_mode) || !trusts(status.st_uid)) return false;
  return stat_entry(host_name, 0, status) && S_ISREG(status.st_mode);
}

// False when there is no such entry (or no file behind a link).
bool HostDirectory::stat_entry(const char* host_name, int flags, struct stat& status) const {
  if (::fstatat(fd(), host_name, &status, flags) == 0) return true;
  if (!finds_nothing(errno)) raise_host(HostOp::List, errno);
  return false;
}

HostDirectory::Kind HostDirectory::looked_up_kind(const char* host_name, unsigned char type) const {
  assert(type != DT_REG && type != DT_DIR);  // told by kind_of()
  struct stat status {};
  switch (type) {
    case DT_LNK: return link_kind(host_name);
    case DT_UNKNOWN: break;
    default: return Kind::Other;
  }
  if (::fstatat(fd(), host_name, &status, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return Kind::Gone;
    raise_host(HostOp::List, errno);
  }
  if (S_ISLNK(status.st_mode)) return link_kind(host_name);
  if (S_ISDIR(status.st_mode)) return Kind::Directory;
  if (!S_ISREG(status.st_mode)) return Kind::Other;
  return Kind::RegularFile;
}

HostDirectory::Kind HostDirectory::link_kind(const char* host_name) const {
  struct stat status {};
  if (!stat_entry(host_name, AT_SYMLINK_NOFOLLOW, status)) return Kind::Gone;
  if (!trusts(status.st_uid)) return Kind::LinkToOther;
  if (!stat_entry(host_name, 0, status)) return Kind::BrokenLink;
  if (!S_ISREG(status.st_mode)) return Kind::LinkToOther;
  return Kind::RegularFile;
}

}  // namespace dl::host
