#include "host/host_error.h"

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
      {HostOp::Write, EROFS, 70},
      {HostOp::Make, EROFS, 70},
      {HostOp::Update, EROFS, 70},
      {HostOp::Delete, EROFS, 70},
      {HostOp::Open, EROFS, 70},
      {HostOp::Write, EACCES, 70},
      {HostOp::Make, EACCES, 70},
      {HostOp::Make, EPERM, 70},
      {HostOp::Update, EACCES, 70},
      {HostOp::Delete, EPERM, 70},
      // Refused reading is no write protection.
      {HostOp::Open, EACCES, 72},
      {HostOp::List, EACCES, 72},
      {HostOp::Read, EACCES, 72},
      // No room: while writing the disk is full; a file that cannot be made.
      {HostOp::Write, ENOSPC, 61},
      {HostOp::Write, EDQUOT, 61},
      {HostOp::Write, EFBIG, 61},
      {HostOp::Make, ENOSPC, 67},
      {HostOp::Make, EDQUOT, 67},
      {HostOp::Make, EMFILE, 67},
      {HostOp::Make, ENFILE, 67},
      {HostOp::Open, EMFILE, 67},
      {HostOp::List, ENFILE, 67},
      {HostOp::Make, EEXIST, 67},
      {HostOp::Make, EISDIR, 67},
      // The mapped directory missing or not a directory.
      {HostOp::List, ENOENT, 71},
      {HostOp::List, ENOTDIR, 71},
      {HostOp::Make, ENOENT, 71},
      {HostOp::Make, ENOTDIR, 71},
      {HostOp::Read, ENOMEDIUM, 71},
      {HostOp::Write, ENXIO, 71},
      // A file gone between finding it and using it.
      {HostOp::Open, ENOENT, 53},
      {HostOp::Update, ELOOP, 53},
      {HostOp::Delete, ENOENT, 53},
      {HostOp::Delete, EISDIR, 53},
      // Medium faults.
      {HostOp::Read, EIO, 72},
      {HostOp::Write, EIO, 72},
      {HostOp::List, EIO, 72},
      {HostOp::Delete, EIO, 72},
      {HostOp::Read, EUCLEAN, 72},
      {HostOp::Open, ENOMEM, 7},
      // Everything else: a refused write, or a medium failure.
      {HostOp::Write, EINVAL, 57},
      {HostOp::Write, EPIPE, 57},
      {HostOp::Write, EAGAIN, 57},
      {HostOp::Read, EINVAL, 72},
      {HostOp::Open, EINVAL, 72},
      {HostOp::Delete, EBUSY, 72},
      {HostOp::Read, ENOSPC, 72},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(error_code_for(row.operation, row.error_number), row.code)
        << "operation " << static_cast<int>(row.operation) << ", errno " << row.error_number;
  }
}

}  // namespace
}  // namespace dl::host
