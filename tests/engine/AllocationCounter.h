#pragma once
// Counts the calls of the global allocation functions made while counting is on, and makes large
// allocations fail on demand. The test binary replaces every form of global operator new and
// delete (AllocationCounter.cpp); outside a counting or failing scope they behave as the
// library's.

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

// [test thread] From construction to destruction every allocation of at least `bytes` bytes, on
// any thread, fails as one beyond the memory there is: std::bad_alloc from the throwing forms of
// operator new, null from the nothrow ones. Failing scopes do not nest.
class FailFrom {
 public:
  explicit FailFrom(size_t bytes);
  ~FailFrom();
  FailFrom(const FailFrom&) = delete;
  FailFrom& operator=(const FailFrom&) = delete;
};

}  // namespace alloc_count
