// Test support: the global operator new, replaced so that a test can make
// one allocation fail. While a FailingAllocation made with n lives, the nth
// allocation that the thread which made it asks for throws std::bad_alloc;
// every other allocation, and those of other threads, succeed. Linked into
// the unit tests alone.
#ifndef STUDREC_TESTS_SUPPORT_FAILING_ALLOCATION_H_
#define STUDREC_TESTS_SUPPORT_FAILING_ALLOCATION_H_

class FailingAllocation {
 public:
  // n >= 1; one at a time in a thread.
  explicit FailingAllocation(long n);
  ~FailingAllocation();
  FailingAllocation(const FailingAllocation&) = delete;
  FailingAllocation& operator=(const FailingAllocation&) = delete;

  // Whether the nth allocation came, and failed.
  bool failed() const;
};

#endif  // STUDREC_TESTS_SUPPORT_FAILING_ALLOCATION_H_
