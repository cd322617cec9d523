// Loaded with LD_PRELOAD into every process of the coverage leg (.ci/coverage)
// and built into nothing else, so that the program under test stays as it
// is. It makes runs count that would otherwise leave no data, and keeps the
// coverage runtime's messages off the standard error that tests compare:
// - A run ended by a signal: the program ends itself by a kill() of its own
//   process with the signal's default action, which runs no exit handler
//   and so writes no data. kill() here writes the data first, and the
//   counts start again from zero, so that nothing counts twice.
// - A run as another user: each user writes its data under a folder of its
//   own (STUDREC_COVERAGE_DATA/<uid>), which it creates, so that no user
//   meets a data file that another one made and cannot write.
// - A run under a descriptor limit: the limit is raised at the end, where
//   the user may raise it.
// - A run under a file-size limit: the limit is lifted at the end, where the
//   user may lift it; else the run writes no data, rather than part of a
//   file (which would spoil the data of every later run).
// A process built without coverage (ctest, strace) has no __gcov_dump and
// is left alone.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace {

using Dump = void();

Dump* coverageDump() {
  return reinterpret_cast<Dump*>(dlsym(RTLD_DEFAULT, "__gcov_dump"));
}

// Writes the counts so far and starts them again from zero.
void writeTheDataSoFar();

// Writes no data, and says nothing of it on standard error. Once dumped, the
// data is not written again at exit.
void dumpNothing(Dump* dump) {
  setenv("GCOV_PREFIX", "/dev/null", 1);
  setenv("GCOV_ERROR_FILE", "/dev/null", 1);
  const int error = dup(STDERR_FILENO);
  const int null = open("/dev/null", O_WRONLY);
  if (error < 0 || null < 0) return;
  dup2(null, STDERR_FILENO);
  close(null);
  dump();
  dup2(error, STDERR_FILENO);
  close(error);
}

// Run once the program is done, before the data is written.
void makeWayForTheData() {
  Dump* dump = coverageDump();
  rlimit none{RLIM_INFINITY, RLIM_INFINITY};
  rlimit size{};
  if (setrlimit(RLIMIT_FSIZE, &none) != 0 &&
      getrlimit(RLIMIT_FSIZE, &size) == 0 && size.rlim_cur != RLIM_INFINITY) {
    dumpNothing(dump);
  }
  rlimit descriptors{};
  if (getrlimit(RLIMIT_NOFILE, &descriptors) == 0 &&
      descriptors.rlim_cur < 64 && descriptors.rlim_max >= 64) {
    rlimit some{64, descriptors.rlim_max};
    setrlimit(RLIMIT_NOFILE, &some);
  }
}

using Main = int(int, char**, char**);
Main* programMain = nullptr;

// An exit handler runs before the data is written if it is registered after
// the C library registers the loader's own, which it does just before main.
int mainThatMakesWayAtExit(int argc, char** argv, char** envp) {
  std::atexit(makeWayForTheData);
  return programMain(argc, argv, envp);
}

}  // namespace

// What a program's start code calls with its main, before the constructors
// of its own code run: the place to say where its data goes.
extern "C" int __libc_start_main(Main* programsMain, int argc, char** argv,
                                 void (*init)(), void (*fini)(),
                                 void (*loaderFini)(), void* stackEnd) {
  using Start =
      int(Main*, int, char**, void (*)(), void (*)(), void (*)(), void*);
  auto* next = reinterpret_cast<Start*>(dlsym(RTLD_NEXT, "__libc_start_main"));
  if (coverageDump() != nullptr) {
    if (const char* base = std::getenv("STUDREC_COVERAGE_DATA")) {
      std::string prefix = std::string(base) + "/" + std::to_string(geteuid());
      setenv("GCOV_PREFIX", prefix.c_str(), 1);
      setenv("GCOV_ERROR_FILE", (prefix + ".messages").c_str(), 1);
    }
    programMain = programsMain;
    programsMain = mainThatMakesWayAtExit;
  }
  return next(programsMain, argc, argv, init, fini, loaderFini, stackEnd);
}

namespace {

void writeTheDataSoFar() {
  Dump* dump = coverageDump();
  auto* reset = reinterpret_cast<Dump*>(dlsym(RTLD_DEFAULT, "__gcov_reset"));
  if (dump == nullptr || reset == nullptr) return;
  makeWayForTheData();
  dump();
  reset();
}

}  // namespace

extern "C" int kill(pid_t pid, int signal) noexcept {
  using Kill = int(pid_t, int);
  if (pid == getpid()) writeTheDataSoFar();
  auto* next = reinterpret_cast<Kill*>(dlsym(RTLD_NEXT, "kill"));
  return next(pid, signal);
}
