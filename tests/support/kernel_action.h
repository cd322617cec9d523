// Test support: a signal's action read and set through the kernel's own
// call, for 32 and 33, the kernel's first real-time signals, which the C
// library keeps for its threads: its sigaction refuses them. The action is
// held as the kernel gives it, laid out differently on each system, and
// only compared or copied whole; all zeros is the default action.
#ifndef STUDREC_TESTS_SUPPORT_KERNEL_ACTION_H_
#define STUDREC_TESTS_SUPPORT_KERNEL_ACTION_H_

#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstddef>

inline constexpr int kLibrarySignals[] = {32, 33};

struct KernelAction {
  // Larger than the kernel's action on any system.
  alignas(std::max_align_t) unsigned char bytes[64];
  bool operator==(const KernelAction&) const = default;
};

// Sets the action of `number` where `action` is given, and gives the one
// before it where `old` is; false where the kernel refused.
inline bool kernelAction(int number, const KernelAction* action,
                         KernelAction* old) {
  return syscall(SYS_rt_sigaction, number, action, old, (_NSIG - 1) / 8) == 0;
}

inline KernelAction kernelActionOf(int number) {
  KernelAction action{};
  kernelAction(number, nullptr, &action);
  return action;
}

// An ignored signal's action: SIGUSR1's while the C library ignores it.
inline KernelAction ignoredAction() {
  struct sigaction ignore {};
  struct sigaction before {};
  ignore.sa_handler = SIG_IGN;
  sigaction(SIGUSR1, &ignore, &before);
  const KernelAction ignored = kernelActionOf(SIGUSR1);
  sigaction(SIGUSR1, &before, nullptr);
  return ignored;
}

#endif  // STUDREC_TESTS_SUPPORT_KERNEL_ACTION_H_
