// The one place where the host's errno becomes an ErrorCode.
#pragma once

#include "base/failure.h"

namespace dl::host {

// What the program was doing when the host refused. The operation matters:
// ENOSPC is "Disk full" on a write but "Too many files" when making a file.
enum class HostOp {
  List,    // opening or reading a drive's directory, looking a name up in it
  Open,    // opening an existing file for reading
  Update,  // opening an existing file for reading and writing
  Make,    // making a new file (or replacing one)
  Read,    // reading bytes of an open file
  Write,   // writing bytes of an open file, or releasing it
  Delete   // removing a file
};

// Checked in this order; the first row that fits decides:
//   EROFS                                  any          => 70 "Disk Write Protect"
//   EACCES EPERM                           Update Make Write Delete => 70
//   ENOSPC EDQUOT EFBIG                    Write        => 61 "Disk full"
//   ENOSPC EDQUOT                          Make         => 67 "Too many files"
//   EMFILE ENFILE                          any          => 67
//   ENOMEM                                 any          => 7 "Out of memory"
//   ENOMEDIUM ENXIO ENODEV ESTALE          any          => 71 "Disk not Ready"
//   EIO EUCLEAN EBADMSG EMEDIUMTYPE        any          => 72 "Disk Media Error"
//   ENOENT ENOTDIR ELOOP ENAMETOOLONG      List         => 71 (the mapped directory)
//   ENOENT ENOTDIR                         Make         => 71 (the directory vanished)
//   EEXIST EISDIR ELOOP ENAMETOOLONG EINVAL ETXTBSY  Make => 67 (the name is taken)
//   ENOENT ENOTDIR EISDIR ELOOP            Open Update Delete => 53 "File not found"
//   EACCES EPERM                           Open         => 53 (a file that may not be
//                                                          read is skipped as a missing one)
//   anything else                          Write        => 57 "Device I/O Error"
//   anything else                          other        => 72
ErrorCode error_code_for(HostOp operation, int error_number);

}  // namespace dl::host
