/*
 * Maps an errno and the operation that met it to an error code through tests tried from top to
 * bottom. Those that hold for several operations come first, then a switch for errnos whose
 * meaning depends on the operation, then a default.
 */
#include "host/host_error.h"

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
  if (error_number == EROFS) return 70;
  // Refused permission counts as write protection only for operations that change the disk: EACCES
  // gives 70 on Delete, but on Open it matches nothing below and ends as 72.
  if (changes_disk && is_one_of(error_number, {EACCES, EPERM})) return 70;
  // Must differ from Make, where a full disk gives 67.
  if (operation == HostOp::Write && is_one_of(error_number, {ENOSPC, EDQUOT, EFBIG})) return 61;
  if (operation == HostOp::Make && is_one_of(error_number, {ENOSPC, EDQUOT})) return 67;
  if (is_one_of(error_number, {EMFILE, ENFILE})) return 67;
  if (error_number == ENOMEM) return 7;
  if (is_one_of(error_number, {ENOMEDIUM, ENXIO, ENODEV, ESTALE})) return 71;
  if (is_one_of(error_number, {EIO, EUCLEAN, EBADMSG, EMEDIUMTYPE})) return 72;
  // ENOENT shows the difference: 71 for List and Make, 53 for Open, Update and Delete, while Read
  // and Write fall to the default.
  switch (operation) {
    case HostOp::List:
      if (is_one_of(error_number, {ENOENT, ENOTDIR, ELOOP, ENAMETOOLONG})) return 71;
      break;
    case HostOp::Make:
      if (is_one_of(error_number, {ENOENT, ENOTDIR})) return 71;
      if (is_one_of(error_number, {EEXIST, EISDIR, ELOOP, ENAMETOOLONG, EINVAL, ETXTBSY})) {
        return 67;
      }
      break;
    case HostOp::Open:
    case HostOp::Update:
    case HostOp::Delete:
      if (is_one_of(error_number, {ENOENT, ENOTDIR, EISDIR, ELOOP})) return 53;
      break;
    case HostOp::Read:
    case HostOp::Write: break;
  }
  return operation == HostOp::Write ? 57 : 72;
}

}  // namespace dl::host
