// Writing the whole of a console's output to a descriptor that may be a pipe,
// a non-blocking terminal, or gone.
#pragma once

#include <cstddef>

namespace dl::host {

// Writes every byte, retrying after signals and waiting while the descriptor is
// full. False when the descriptor takes no more (EPIPE, a full disk, a closed
// terminal): the caller goes on without its output.
bool write_all(int fd, const char* bytes, std::size_t count);

}  // namespace dl::host
