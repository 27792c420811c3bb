/*
 * Turns an errno into the program's ErrorCode by testing it against small sets of numbers and
 * returning at the first match. Tests that hold for every operation stand among those for one kind
 * of operation, and the closing switch sees just the numbers they let through. A number that fits
 * nowhere falls to a last general code, so each call yields an answer.
 */
#include "host/disk/host_error.h"

#include <cerrno>
#include <initializer_list>

namespace dl::host {
namespace {

bool is_one_of(int error_number, std::initializer_list<int> numbers) {
  for (int number : numbers) {
    if (error_number == number) return true;
  }
  return false;
}

}  // namespace

ErrorCode error_code_for(HostOp operation, int error_number) {
  const bool changes_disk = operation == HostOp::Update || operation == HostOp::Make ||
                            operation == HostOp::Write || operation == HostOp::Delete;
  if (error_number == EROFS) return kDiskWriteProtect;
  // EACCES and EPERM end here for the changing operations, which is why the case shared by Open,
  // Update and Delete below tests them for Open alone.
  if (changes_disk && is_one_of(error_number, {EACCES, EPERM})) return kDiskWriteProtect;
  if (operation == HostOp::Write && is_one_of(error_number, {ENOSPC, EDQUOT, EFBIG}))
    return kDiskFull;
  if (operation == HostOp::Make && is_one_of(error_number, {ENOSPC, EDQUOT})) return kTooManyFiles;
  if (is_one_of(error_number, {EMFILE, ENFILE})) return kTooManyFiles;
  if (error_number == ENOMEM) return kOutOfMemory;
  if (is_one_of(error_number, {ENOMEDIUM, ENXIO, ENODEV, ESTALE})) return kDiskNotReady;
  if (is_one_of(error_number, {EIO, EUCLEAN, EBADMSG, EMEDIUMTYPE})) return kDiskMediaError;
  switch (operation) {
    case HostOp::List:
      if (is_one_of(error_number, {ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG})) return kDiskNotReady;
      break;
    case HostOp::Make:
      if (is_one_of(error_number, {ENOENT, ENOTDIR})) return kDiskNotReady;
      if (is_one_of(error_number, {EEXIST, EISDIR, ELOOP, ENAMETOOLONG, EINVAL, ETXTBSY})) {
        return kTooManyFiles;
      }
      break;
    case HostOp::Open:
    case HostOp::Update:
    case HostOp::Delete:
      if (is_one_of(error_number, {ENOENT, ENOTDIR, EISDIR, ELOOP})) return kFileNotFound;
      if (operation == HostOp::Open && is_one_of(error_number, {EACCES, EPERM})) {
        return kFileNotFound;
      }
      break;
    case HostOp::Read:
    case HostOp::Write: break;
  }
  // EFBIG on a Make, say, passes every test above and comes out here as kDiskMediaError.
  return operation == HostOp::Write ? kDeviceIoError : kDiskMediaError;
}

}  // namespace dl::host
