// The host directory of a drive, open for the length of one call: which of its
// entries are the drive's files, by what DOS name, and why the others are not.
//
// A drive's files are the entries that are regular files and whose names,
// folded to upper case, are valid 8.3 names (dos_name.h); directories, dot
// files, long or non-ASCII names, devices, sockets and dangling links are
// invisible. A symbolic link counts as the file it points to only when it
// belongs to root, to the owner of the directory or to the user running the
// program, the rule Linux applies to links in sticky directories: a caller's
// link to a file that only its owner may read is then no way to have the audit
// copy that file into its report. Anyone else's link is invisible.
//
// Lookups by DOS name find the visible entry whose folded name equals it: the
// host file "dir01" is the DOS file "DIR01". When several host entries fold to
// one DOS name, the one whose host name is that DOS name exactly is the file,
// else the lowest host name.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/disk/disk.h"

namespace dl::host {

struct ListedEntries;

class HostDirectory {
 public:
  // Raises what the host reports for the directory (71 when it is missing or
  // no directory, host_error.h).
  explicit HostDirectory(const std::string& path);
  // A directory named by a path of --areas: none when nothing there may be
  // listed (it is missing, no directory, or this user may not look).
  static std::unique_ptr<HostDirectory> open_if_there(const std::string& path);
  ~HostDirectory();
  HostDirectory(const HostDirectory&) = delete;
  HostDirectory& operator=(const HostDirectory&) = delete;

  // The directory's own descriptor, for the *at() calls on its entries.
  int fd() const;

  // The DOS names of the visible files, each once, in ascending byte order:
  // over `listed`, the directory's entries as they were read before
  // (listed_directories.h), when given.
  std::vector<std::string> visible_names(const ListedEntries* listed = nullptr);
  // Every entry but "." and "..", in host-name order, each with the DOS name it
  // is seen by and its size, or why it is not seen; the same choice as find().
  std::vector<HostEntry> host_entries();
  // visible_names() and, when `hidden` is Gathered, the hidden entries of
  // host_entries(), from one pass: over `listed`, the directory's entries as
  // they were read before (listed_directories.h), when given.
  SeenEntries seen_entries(HiddenEntries hidden = HiddenEntries::Gathered,
                           const ListedEntries* listed = nullptr);
  // The host name of the visible file seen as `dos_name` (upper case); none
  // when there is none, or `dos_name` is no valid 8.3 name.
  std::optional<std::string> find(const std::string& dos_name);

  // Every entry but "." and "..", in the directory's own order, as a
  // directory of --areas has them (disk.h): every regular file, whatever its
  // name, without its size; anything else with why it is no file.
  std::vector<HostEntry> area_entries();
  // The size of the regular file `host_name`, through a trusted link; none
  // when it is no such file.
  std::optional<std::uint64_t> regular_size(const std::string& host_name) const;
  // The same file's status, from the same looks.
  std::optional<struct stat> regular_status(const std::string& host_name) const;

  // What the entry `host_name` points to when it is a symbolic link that may
  // be followed; none for any other entry. The link is read once, so the
  // link that was judged is the link that is followed.
  std::optional<std::string> trusted_link_target(const std::string& host_name) const;
  // True when the entry `host_name` itself is a symbolic link, whoever owns it.
  bool is_link(const std::string& host_name) const;

 private:
  explicit HostDirectory(int descriptor);

  // What an entry is, with symbolic links looked through as is_regular()
  // does; Gone when it went since it was listed. LinkToOther is a link to
  // anything but a regular file, or one whose owner is not trusted.
  enum class Kind { Gone, RegularFile, Directory, Other, LinkToOther, BrokenLink };

  template <typename Visit>
  void for_each_entry(Visit&& visit, const ListedEntries* listed = nullptr);
  template <typename Visit>
  void for_each_visible(Visit&& visit, const ListedEntries* listed = nullptr);
  bool trusts(uid_t link_owner) const;
  bool is_regular(const char* host_name, unsigned char type) const {
    return type == DT_REG || looked_up_regular(host_name, type);
  }
  bool looked_up_regular(const char* host_name, unsigned char type) const;
  bool stat_entry(const char* host_name, int flags, struct stat& status) const;
  Kind kind_of(const char* host_name, unsigned char type) const {
    // The type is the directory's word where it gives one: no look of its
    // own. Most entries are files and directories, told here at no call.
    if (type == DT_REG) return Kind::RegularFile;
    if (type == DT_DIR) return Kind::Directory;
    return looked_up_kind(host_name, type);
  }
  Kind looked_up_kind(const char* host_name, unsigned char type) const;
  Kind link_kind(const char* host_name) const;

  int descriptor_;
  bool listed_ = false;  // its entries have been read once: the next read starts over
  uid_t owner_ = 0;
};

}  // namespace dl::host
