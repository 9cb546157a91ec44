#pragma once
// Counts the calls of the global allocation functions made while counting is on. The test binary
// replaces every form of global operator new and delete (AllocationCounter.cpp); outside a
// counting scope they behave as the library's.

#include <cstddef>

namespace alloc_count {

// [test thread] Counts allocations from construction to destruction; counting scopes do not nest.
class Scope {
 public:
  Scope();
  ~Scope();
  Scope(const Scope&) = delete;
  Scope& operator=(const Scope&) = delete;

  // Allocations (any form of operator new) and deallocations made so far in this scope.
  size_t Allocations() const;
  size_t Deallocations() const;
};

}  // namespace alloc_count
