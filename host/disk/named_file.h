// A small file that the command line names (the areas file of --areas), read
// whole before the run begins.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace dl::host {

constexpr std::size_t kLargestNamedFile = 16 * 1024 * 1024;

// The bytes of the regular file at `path`; none, with why in `error`, when it
// cannot be read: the host's reason ("No such file or directory"), "not a
// regular file" (a FIFO is never waited on), or "larger than 16 MiB".
std::optional<std::string> read_named_file(const std::string& path, std::string& error);

}  // namespace dl::host
