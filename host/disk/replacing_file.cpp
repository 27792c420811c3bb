#include "host/disk/replacing_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "host/system.h"

namespace dl::host {
namespace {

// Gives the new file the permission bits of the regular file `old` it
// replaces, if any, and, run as root, its owner and group (nobody else may
// give a file away); 0 or the errno.
int keep_owner_and_mode(int fd, const struct stat* old) {
  if (old == nullptr) return 0;
  if (::geteuid() == 0 && ::fchown(fd, old->st_uid, old->st_gid) != 0) return errno;
  if (::fchmod(fd, old->st_mode & 0777) != 0) return errno;
  return 0;
}

}  // namespace

std::unique_ptr<ReplacingFile> ReplacingFile::begin(const std::string& path, std::string& error) {
  std::size_t slash = path.rfind('/');
  std::string directory = slash == std::string::npos ? "" : path.substr(0, slash + 1);
  std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
  struct stat status {};
  // A link in its place is replaced, not followed.
  const bool found = !name.empty() && ::lstat(path.c_str(), &status) == 0;
  if (name.empty() || (found && S_ISDIR(status.st_mode))) {
    error = "is a directory";
    return nullptr;
  }
  const struct stat* old_file = found && S_ISREG(status.st_mode) ? &status : nullptr;
  std::string stem = directory + "." + name + "." + std::to_string(::getpid());
  // A name left by an earlier run of the same process number is not ours to
  // write through: take the next one.
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string temporary = stem;
    if (attempt > 0) {
      temporary += '-';
      temporary += std::to_string(attempt);
    }
    temporary += ".tmp";
    system::Fd fd(
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (fd.is_open()) {
      const int made = fd.get();
      std::unique_ptr<ReplacingFile> file(new ReplacingFile(path, temporary, std::move(fd)));
      if (int failed = keep_owner_and_mode(made, old_file)) {
        error = std::strerror(failed);
        return nullptr;
      }
      return file;
    }
    if (errno != EEXIST) {
      error = std::strerror(errno);
      return nullptr;
    }
  }
  error = std::strerror(EEXIST);
  return nullptr;
}

ReplacingFile::ReplacingFile(std::string path, std::string temporary_path, system::Fd fd)
    : path_(std::move(path)), temporary_path_(std::move(temporary_path)), fd_(std::move(fd)) {}

ReplacingFile::~ReplacingFile() {
  if (committed_) return;
  fd_.close();
  ::unlink(temporary_path_.c_str());
}

int ReplacingFile::append(const std::string_view* pieces, std::size_t count) noexcept {
  if (committed_) return EALREADY;
  int saved_errno = errno;
  for (std::size_t i = 0; i < count && append_error_ == 0; ++i) {
    append_error_ = system::write_whole(fd_.get(), pieces[i].data(), pieces[i].size());
  }
  errno = saved_errno;
  return append_error_;
}

void ReplacingFile::abandon() noexcept {
  if (committed_) return;
  committed_ = 1;
  int saved_errno = errno;
  fd_.close();
  ::unlink(temporary_path_.c_str());
  errno = saved_errno;
}

int ReplacingFile::commit(const std::string_view* pieces, std::size_t count) noexcept {
  if (committed_) return EALREADY;
  committed_ = 1;
  int saved_errno = errno;  // a signal handler leaves errno as it found it
  int error = append_error_;
  for (std::size_t i = 0; i < count && error == 0; ++i) {
    error = system::write_whole(fd_.get(), pieces[i].data(), pieces[i].size());
  }
  // On the disk before it takes the old file's place, so that a crash leaves
  // the old file or the whole new one.
  if (error == 0 && ::fsync(fd_.get()) != 0) error = errno;
  if (int closed = fd_.close(); error == 0) error = closed;
  if (error == 0 && ::rename(temporary_path_.c_str(), path_.c_str()) != 0) error = errno;
  if (error != 0) ::unlink(temporary_path_.c_str());
  errno = saved_errno;
  return error;
}

}  // namespace dl::host
