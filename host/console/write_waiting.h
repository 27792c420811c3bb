// Writing the whole of a console's output to a descriptor that may be a pipe,
// a non-blocking terminal, or gone.
#pragma once

#include <string_view>

namespace dl::host {

// Writes every byte, retrying after signals and waiting (poll, a second at a
// time) while a non-blocking descriptor is full. False when the descriptor
// takes no more (EPIPE, a full disk, a closed terminal): the caller goes on
// without its output.
bool write_waiting(int fd, std::string_view bytes);

}  // namespace dl::host
