/*
 * Serves reads and writes at byte offsets, trying the shared mapping first and turning to pread or
 * pwrite when it does not do the whole copy. The size, the mapped address, the reserved length and
 * what the mapping shows have to change together: pwrite_at() moves the end, reserve() the
 * address, and unmap() clears the mapped state. Closing and destruction both give back unused room
 * before they unmap, but only close() reports an error.
 */
#include "host/disk/host_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <ctime>
#include <utility>

#include "base/failure.h"
#include "host/disk/host_error.h"

namespace dl::host {
namespace {

// A work file of 13-byte records reaches about 416 KiB; a few doublings take
// it there.
constexpr std::uint64_t kFirstReservation = 64 * 1024;

}  // namespace

HostFile::HostFile(system::Fd descriptor, Mapping mapping) : descriptor_(std::move(descriptor)) {
  size_ = stat_size();
  // The size must be known first, since reserve() shows that many bytes. The minimum also keeps an
  // empty file from asking for a mapping of length 0, which mmap refuses.
  if (mapping == Mapping::Shared) reserve(std::max(kFirstReservation, size_));
}

HostFile::HostFile(system::Fd descriptor, std::uint64_t size)
    : descriptor_(std::move(descriptor)), size_(size) {}

HostFile::~HostFile() {
  // After close() both steps find nothing left to do.
  give_back_room();
  unmap();
}

std::size_t HostFile::read_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  assert(descriptor_.is_open());
  if (mapping_.read(offset, bytes, count)) return count;
  // pread tells what went wrong, or reads what is there; so too after a copy
  // that failed under the mapping in a caller's hands.
  if (mapping_.failed()) unmap();
  return pread_at(offset, bytes, count);
}

void HostFile::write_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  assert(descriptor_.is_open());
  if (mapping_.write(offset, bytes, count)) return;
  if (mapping_.failed()) unmap();  // pwrite tells what went wrong: no room, a medium fault
  pwrite_at(offset, bytes, count);
}

void HostFile::set_signal_end(std::uint64_t offset, const std::uint8_t* held,
                              std::size_t held_count, const std::uint8_t* bytes,
                              std::size_t count) {
  if (tail_ == nullptr) tail_ = std::make_unique<SignalTail>(descriptor_.get());
  tail_->set(offset, held, held_count, bytes, count);
}

bool HostFile::make_room(std::uint64_t offset, std::size_t count) {
  assert(descriptor_.is_open());
  rlimit limit{};
  // With a limit of 1000, 100 bytes at offset 900 pass and 101 do not.
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      offset + count > limit.rlim_cur) {
    return false;
  }
  int result;
  do {
    // FALLOC_FL_KEEP_SIZE leaves the file's length alone, so size_ stays true. A count of 0 fails
    // with EINVAL and is answered as no room.
    result = ::fallocate(descriptor_.get(), FALLOC_FL_KEEP_SIZE, static_cast<off_t>(offset),
                         static_cast<off_t>(count));
  } while (result != 0 && errno == EINTR);
  if (result != 0) return false;
  room_end_ = std::max(room_end_, offset + count);
  return true;
}

void HostFile::close() {
  assert(descriptor_.is_open());
  tail_.reset();  // before the descriptor's number can name another file
  give_back_room();
  unmap();
  // Closing counts as a write because the host may report a delayed write error only here.
  if (int error = descriptor_.close()) raise(error_code_for(HostOp::Write, error));
}

std::size_t HostFile::pread_at(std::uint64_t offset, std::uint8_t* bytes, std::size_t count) {
  std::size_t done = 0;
  if (int error = system::pread_whole(descriptor_.get(), bytes, count, offset, done)) {
    raise(error_code_for(HostOp::Read, error));
  }
  return done;
}

void HostFile::pwrite_at(std::uint64_t offset, const std::uint8_t* bytes, std::size_t count) {
  if (int error = system::pwrite_whole(descriptor_.get(), bytes, count, offset)) {
    raise(error_code_for(HostOp::Write, error));
  }
  if (offset + count > size_) {
    size_ = offset + count;
    // A 13-byte record at the end of 65533 bytes makes size_ 65546, past a reservation of 65536,
    // which then becomes 131072. A single write beyond the doubled length gets its own size
    // instead.
    if (mapped_ != nullptr && size_ > reserved_) reserve(std::max(2 * reserved_, size_));
    // Tested again because reserve() may have unmapped the file; this also shows growth that
    // stayed inside the reservation.
    if (mapped_ != nullptr) mapping_.show(mapped_, size_);
  }
}

std::optional<FileDate> HostFile::date() {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) return std::nullopt;
  return local_date_of(status);
}

std::optional<FileDate> local_date_of(const struct stat& status) {
  struct tm local {};
  if (::localtime_r(&status.st_mtime, &local) == nullptr) return std::nullopt;
  // tm_year counts from 1900 and tm_mon from 0, so 99 and 11 give December 1999.
  return FileDate{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

std::uint64_t HostFile::stat_size() {
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) raise(error_code_for(HostOp::Read, errno));
  return static_cast<std::uint64_t>(status.st_size);
}

void HostFile::reserve(std::uint64_t length) {
  const std::uint64_t page = static_cast<std::uint64_t>(::sysconf(_SC_PAGESIZE));
  // Rounds up to whole pages: with pages of 4096, 65537 becomes 69632.
  length = (length + page - 1) / page * page;
  void* address = mapped_ == nullptr ? ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED,
                                              descriptor_.get(), 0)
                                     : ::mremap(mapped_, reserved_, length, MREMAP_MAYMOVE);
  if (address == MAP_FAILED) {
    // A failed mremap leaves the old mapping in place, and mapped_ and reserved_ still describe
    // it, so it can be released. It has to go, as size_ is already past its end.
    unmap();
    return;
  }
  mapped_ = static_cast<std::uint8_t*>(address);
  reserved_ = length;
  mapping_.show(mapped_, size_);
}

void HostFile::give_back_room() {
  if (room_end_ <= size_ || !descriptor_.is_open()) return;
  // Cleared before the calls that may fail, so the destructor does not try again after close().
  room_end_ = 0;
  struct stat status {};
  if (::fstat(descriptor_.get(), &status) != 0) return;
  while (::ftruncate(descriptor_.get(), status.st_size) != 0 && errno == EINTR) {
  }
}

void HostFile::unmap() {
  if (mapped_ != nullptr) ::munmap(mapped_, reserved_);
  mapped_ = nullptr;
  reserved_ = 0;
  // With mapped_ null, pwrite_at() does not reserve again, so the file stays with system calls.
  // Clearing the failure keeps later accesses from coming back here for the same one.
  mapping_.hide();
  mapping_.clear_failure();
}

}  // namespace dl::host
