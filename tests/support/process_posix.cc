// Test support: a test program ends when the process that started it
// (ctest, or the build that lists the tests) ends, however that ends. Were
// ctest killed, its test programs would run on, unseen, and so would the
// programs they run, which end only with the test process that started
// them. Linked into every test program, this asks the kernel before main()
// to kill the program when its parent ends. A parent that has ended before
// that is not seen.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

struct EndsWithItsParent {
  EndsWithItsParent() {
    const pid_t parent = getppid();
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have ended between the two looks at it.
    if (getppid() != parent) raise(SIGKILL);
  }
};

const EndsWithItsParent endsWithItsParent;

}  // namespace
