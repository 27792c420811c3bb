// The one place where the host's errno becomes an ErrorCode.
#pragma once

#include "services/failure.h"

namespace dl::host {

// What the program was doing when the host refused. The operation matters:
// ENOSPC is "Disk full" on a write but "Too many files" when making a file.
enum class HostOp { List, Open, Make, Read, Write, Delete };

ErrorCode error_code_for(HostOp operation, int error_number);

}  // namespace dl::host
