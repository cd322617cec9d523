// The one way the tests signal a process: a pid or a group below 2 fails
// the test, names what it was given, and reaches no process; a pid learnt
// from elsewhere is signalled only where it is below the process given.
// What a signal reaches is seen by witnesses, children of the test that
// hold SIGURG blocked: were the refusal broken, SIGURG, which a process
// ignores unless it asks for it, is the signal that would do least harm
// to the processes it reached.
#include "support/send_signal.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "gtest/gtest-spi.h"
#include "gtest/gtest.h"

namespace {

// SIGURG blocked in the test process while it lives, and so in every
// witness that it forks meanwhile; and whether one came to the test.
class BlockedUrgentSignal {
 public:
  BlockedUrgentSignal() {
    sigset_t urgent;
    sigemptyset(&urgent);
    sigaddset(&urgent, SIGURG);
    pthread_sigmask(SIG_BLOCK, &urgent, &before_);
  }
  ~BlockedUrgentSignal() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  BlockedUrgentSignal(const BlockedUrgentSignal&) = delete;
  BlockedUrgentSignal& operator=(const BlockedUrgentSignal&) = delete;
  static bool pending() {
    sigset_t pending;
    sigpending(&pending);
    return sigismember(&pending, SIGURG) == 1;
  }

 private:
  sigset_t before_{};
};

// A child of the test, in the test's process group, that waits until the
// test lets it end and then tells by its exit status whether a SIGURG came.
class Witness {
 public:
  Witness() {
    if (pipe(ends_) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      // Another witness's end, left open here, would keep that one waiting.
      for (int fd = 3; fd < 64; ++fd) {
        if (fd != ends_[0]) close(fd);
      }
      char byte = 0;
      while (read(ends_[0], &byte, 1) < 0 && errno == EINTR) {
      }
      _exit(BlockedUrgentSignal::pending() ? 1 : 0);
    }
    close(ends_[0]);
  }
  ~Witness() { received(); }
  Witness(const Witness&) = delete;
  Witness& operator=(const Witness&) = delete;
  pid_t pid() const { return pid_; }
  // Lets the witness end: whether a SIGURG came to it.
  bool received() {
    if (pid_ <= 0) return false;
    close(ends_[1]);
    int wstatus = 0;
    const bool got = waitpid(pid_, &wstatus, 0) == pid_ && WIFEXITED(wstatus) &&
                     WEXITSTATUS(wstatus) == 1;
    pid_ = -1;
    return got;
  }

 private:
  int ends_[2] = {-1, -1};
  pid_t pid_ = -1;
};

// The words of a refusal that name the pid or group it was given: "pid 7:".
std::string naming(std::string what, pid_t pid) {
  what += ' ';
  what += std::to_string(pid);
  what += ':';
  return what;
}

// -1 is every process the test may signal, 0 its own group, 1 the system's
// first process; as a group, -1 is the first process and 1 every process.
TEST(SendSignal, RefusesWhatNamesNoProcessOfTheTest) {
  for (pid_t pid : {-1, 0, 1}) {
    SCOPED_TRACE(pid);
    BlockedUrgentSignal blocked;
    Witness witness;
    ASSERT_GT(witness.pid(), 0);
    bool sent = true;
    EXPECT_NONFATAL_FAILURE(sent = sendSignal(pid, SIGURG), naming("pid", pid));
    EXPECT_FALSE(sent);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NONFATAL_FAILURE(sent = sendSignalToGroup(pid, SIGURG),
                            naming("process group", pid));
    EXPECT_FALSE(sent);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_NONFATAL_FAILURE(sent = sendSignalBelow(getpid(), pid, SIGURG),
                            naming("pid", pid));
    EXPECT_FALSE(sent);
    EXPECT_FALSE(witness.received());
    EXPECT_FALSE(BlockedUrgentSignal::pending());
  }
}

// The witnesses see a signal that is sent to them, and no other.
TEST(SendSignal, ReachesTheProcessItNames) {
  BlockedUrgentSignal blocked;
  Witness named, other;
  ASSERT_GT(named.pid(), 0);
  ASSERT_GT(other.pid(), 0);
  EXPECT_TRUE(sendSignal(named.pid(), SIGURG));
  EXPECT_TRUE(named.received());
  EXPECT_FALSE(other.received());
  EXPECT_FALSE(BlockedUrgentSignal::pending());
}

// Below the given process is the process itself, its children and theirs;
// not its parent, nor another child of that parent.
TEST(SendSignal, SignalsALearntPidOnlyBelowTheGivenProcess) {
  BlockedUrgentSignal blocked;
  {
    Witness child;
    ASSERT_GT(child.pid(), 0);
    EXPECT_TRUE(sendSignalBelow(getpid(), child.pid(), SIGURG));
    EXPECT_TRUE(child.received());
  }
  {
    Witness child;
    ASSERT_GT(child.pid(), 0);
    EXPECT_TRUE(sendSignalBelow(child.pid(), child.pid(), SIGURG));
    EXPECT_TRUE(child.received());
  }
  {
    Witness child, sibling;
    ASSERT_GT(child.pid(), 0);
    ASSERT_GT(sibling.pid(), 0);
    bool sent = true;
    EXPECT_NONFATAL_FAILURE(
        sent = sendSignalBelow(sibling.pid(), child.pid(), SIGURG),
        naming("pid", child.pid()) + " it is neither process " +
            std::to_string(sibling.pid()));
    EXPECT_FALSE(sent);
    EXPECT_NONFATAL_FAILURE(
        sent = sendSignalBelow(child.pid(), getpid(), SIGURG),
        naming("pid", getpid()) + " it is neither process " +
            std::to_string(child.pid()));
    EXPECT_FALSE(sent);
    // The system's first process is above every process.
    EXPECT_NONFATAL_FAILURE(sent = sendSignalBelow(1, child.pid(), SIGURG),
                            "it is neither process 1,");
    EXPECT_FALSE(sent);
    EXPECT_FALSE(child.received());
    EXPECT_FALSE(sibling.received());
    EXPECT_FALSE(BlockedUrgentSignal::pending());
  }
}

}  // namespace
