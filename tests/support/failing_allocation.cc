#include "support/failing_allocation.h"

#include <cassert>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

// The allocations this thread may still make before the one that fails;
// -1 while none is to fail.
thread_local long beforeFailure = -1;
thread_local bool failedHere = false;

}  // namespace

FailingAllocation::FailingAllocation(long n) {
  assert(n >= 1 && beforeFailure == -1);
  beforeFailure = n - 1;
  failedHere = false;
}

FailingAllocation::~FailingAllocation() { beforeFailure = -1; }

bool FailingAllocation::failed() const { return failedHere; }

// The library's array forms call these.
void* operator new(std::size_t size) {
  if (beforeFailure == 0) {
    beforeFailure = -1;
    failedHere = true;
    throw std::bad_alloc();
  }
  if (beforeFailure > 0) --beforeFailure;
  // malloc(0) may give null for success; new never does.
  void* memory = std::malloc(size == 0 ? 1 : size);
  if (memory == nullptr) throw std::bad_alloc();
  return memory;
}

void operator delete(void* memory) noexcept { std::free(memory); }

void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
