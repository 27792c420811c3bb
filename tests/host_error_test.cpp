#include "host/disk/host_error.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace dl::host {
namespace {

struct Row {
  HostOp operation;
  int error_number;
  ErrorCode code;
};

TEST(ErrorCodeFor, Table) {
  const Row rows[] = {
      // Write-protected media, on every operation that changes the disk.
      {HostOp::Write, EROFS, kDiskWriteProtect},
      {HostOp::Make, EROFS, kDiskWriteProtect},
      {HostOp::Update, EROFS, kDiskWriteProtect},
      {HostOp::Delete, EROFS, kDiskWriteProtect},
      {HostOp::Open, EROFS, kDiskWriteProtect},
      {HostOp::Write, EACCES, kDiskWriteProtect},
      {HostOp::Make, EACCES, kDiskWriteProtect},
      {HostOp::Make, EPERM, kDiskWriteProtect},
      {HostOp::Update, EACCES, kDiskWriteProtect},
      {HostOp::Delete, EPERM, kDiskWriteProtect},
      // Refused reading is no write protection; a file that may not be read
      // is, for the program, not there.
      {HostOp::Open, EACCES, kFileNotFound},
      {HostOp::Open, EPERM, kFileNotFound},
      {HostOp::List, EACCES, kDiskMediaError},
      {HostOp::Read, EACCES, kDiskMediaError},
      // No room: while writing the disk is full; a file that cannot be made.
      {HostOp::Write, ENOSPC, kDiskFull},
      {HostOp::Write, EDQUOT, kDiskFull},
      {HostOp::Write, EFBIG, kDiskFull},
      {HostOp::Make, ENOSPC, kTooManyFiles},
      {HostOp::Make, EDQUOT, kTooManyFiles},
      {HostOp::Make, EMFILE, kTooManyFiles},
      {HostOp::Make, ENFILE, kTooManyFiles},
      {HostOp::Open, EMFILE, kTooManyFiles},
      {HostOp::List, ENFILE, kTooManyFiles},
      {HostOp::Make, EEXIST, kTooManyFiles},
      {HostOp::Make, EISDIR, kTooManyFiles},
      // The mapped directory missing or not a directory.
      {HostOp::List, ENOENT, kDiskNotReady},
      {HostOp::List, ENOTDIR, kDiskNotReady},
      {HostOp::Make, ENOENT, kDiskNotReady},
      {HostOp::Make, ENOTDIR, kDiskNotReady},
      {HostOp::Read, ENOMEDIUM, kDiskNotReady},
      {HostOp::Write, ENXIO, kDiskNotReady},
      // A file gone between finding it and using it.
      {HostOp::Open, ENOENT, kFileNotFound},
      {HostOp::Update, ELOOP, kFileNotFound},
      {HostOp::Delete, ENOENT, kFileNotFound},
      {HostOp::Delete, EISDIR, kFileNotFound},
      // Medium faults.
      {HostOp::Read, EIO, kDiskMediaError},
      {HostOp::Write, EIO, kDiskMediaError},
      {HostOp::List, EIO, kDiskMediaError},
      {HostOp::Delete, EIO, kDiskMediaError},
      {HostOp::Read, EUCLEAN, kDiskMediaError},
      {HostOp::Open, ENOMEM, kOutOfMemory},
      // Everything else: a refused write, or a medium failure.
      {HostOp::Write, EINVAL, kDeviceIoError},
      {HostOp::Write, EPIPE, kDeviceIoError},
      {HostOp::Write, EAGAIN, kDeviceIoError},
      {HostOp::Read, EINVAL, kDiskMediaError},
      {HostOp::Open, EINVAL, kDiskMediaError},
      {HostOp::Delete, EBUSY, kDiskMediaError},
      {HostOp::Read, ENOSPC, kDiskMediaError},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_code_for(row.operation, row.error_number), row.code)
        << "operation " << static_cast<int>(row.operation) << ", errno " << row.error_number;
  }
}

}  // namespace
}  // namespace dl::host
