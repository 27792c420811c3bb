// The test program's own operator new, which a test can make refuse as the
// system's allocator does when memory runs out. It counts the allocations made
// while it is watching, and throws std::bad_alloc for the chosen one.
//
//   refuse_allocation(0, Refusal::OnlyThat);   // the next allocation fails
//   ... code under test ...
//   allow_allocations();                       // before any assertion
//
// Linked only into the test program that needs it: it takes the place of the
// library's operator new for everything in that program.
#pragma once

namespace dl::test {

enum class Refusal {
  OnlyThat,         // the allocations after it succeed, as the reserve lets them
  ThatAndAllAfter,  // no memory is left at all
};

// Counts from now: `allowed` allocations succeed, then the next one is refused
// (and, with ThatAndAllAfter, every later one). A negative `allowed` refuses
// none: the allocations are only counted.
void refuse_allocation(long allowed, Refusal refusal);

// Stops refusing and counting; gives the allocations counted.
long allow_allocations();

}  // namespace dl::test
