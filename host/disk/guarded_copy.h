// Copying to or from a mapped file without dying of it.
//
// A store into a shared mapping can find no disk space behind the page (a
// sparse file on a full disk, a copy-on-write file system), and a load can hit
// a medium fault or a file cut short by another process; the kernel answers
// either with SIGBUS. Here that signal ends in a failed copy instead of the
// end of the process.
#pragma once

#include <cstddef>

namespace dl::host {

// Copies `count` bytes; false when the mapping failed under the copy, which is
// then partly done. Each page that failed is replaced by a page of anonymous
// memory so that the copy can run to its end, so after a false the mapping no
// longer shows the file and must be unmapped, unused. A SIGBUS outside a
// guarded copy keeps whatever action it had before (the fatal-signal cleanups of
// fatal_signals.h, or the default).
bool guarded_copy(void* to, const void* from, std::size_t count);

}  // namespace dl::host
