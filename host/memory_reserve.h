// A reserve of memory, held from the start of the program and given back when
// memory runs out. What follows must still be able to run: the exception that
// carries the refusal to its step, the failure handler's ERROR line and its
// removal of BBS.TMP, the closing of the channels, and the end of the --json
// document. Without a reserve each of them would be refused in turn, and a C++
// runtime that could not make its own emergency room at start would end the
// process at the first refusal.
//
// The refused allocation stays refused (std::bad_alloc), so the run reports
// running out of memory where it did; only what comes after has room. Once
// the reserve is spent, a refusal is a plain std::bad_alloc.
#pragma once

namespace dl::host {

// Takes the reserve and has operator new give it back at its first refusal.
// Called once, first of all, before anything else is made. False when not even
// the reserve could be had: the program has no room to report anything.
bool hold_memory_reserve();

// Gives the reserve back now, for a refusal that did not pass through
// operator new (a directory stream, a hash state: ENOMEM from the C library).
// Nothing when the reserve is not held.
void release_memory_reserve();

}  // namespace dl::host
