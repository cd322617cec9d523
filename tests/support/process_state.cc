// What a process is doing, read from /proc/PID/syscall and
// /proc/PID/status.
#include "support/process_state.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// The call that /proc/PID/syscall (or /proc/self/task/TID/syscall) names
// first: its number, or -1 where the task runs or has ended.
long callIn(const std::string& path, std::vector<std::uint64_t>* arguments) {
  std::ifstream in(path);
  std::string first;
  if (!(in >> first) || first.find_first_not_of("0123456789") != first.npos) {
    return -1;
  }
  if (arguments != nullptr) {
    arguments->clear();
    std::string argument;
    // Six arguments; the stack and the program counter follow.
    for (int i = 0; i < 6 && in >> argument; ++i) {
      arguments->push_back(std::stoull(argument, nullptr, 16));
    }
  }
  return std::stol(first);
}

// Waits in `call` on a thread of its own until the number that /proc
// shows for the thread has held for a while, then lets the thread go.
long learn(Call call) {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
  if (call == Call::write) {
    // Full, so that one more byte waits for room.
    fcntl(ends[1], F_SETFL, O_NONBLOCK);
    const std::string page(4096, '.');
    for (std::size_t size : {page.size(), std::size_t{1}}) {
      while (write(ends[1], page.data(), size) > 0) {
      }
    }
    fcntl(ends[1], F_SETFL, 0);
  }
  std::atomic<pid_t> thread{0};
  std::thread waiter([&] {
    thread = gettid();
    if (call == Call::write) {
      const char byte = '.';
      [[maybe_unused]] const ssize_t n = write(ends[1], &byte, 1);
    } else {
      pollfd ready{ends[0], POLLIN, 0};
      ppoll(&ready, 1, nullptr, nullptr);
    }
  });
  // The thread may pass a moment asleep in another call on its way, such
  // as on a lock of the emulator's: the number must hold for 50 ms.
  long number = -1;
  int same = 0;
  for (auto end = Clock::now() + std::chrono::seconds(20);
       same < 10 && Clock::now() < end;) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (thread == 0) continue;
    const long now = callIn(
        "/proc/self/task/" + std::to_string(thread) + "/syscall", nullptr);
    same = now >= 0 && now == number ? same + 1 : 0;
    number = now;
  }
  if (call == Call::write) {
    char room[65536];
    [[maybe_unused]] const ssize_t n = read(ends[0], room, sizeof room);
  } else {
    [[maybe_unused]] const ssize_t n = write(ends[1], "", 1);
  }
  waiter.join();
  close(ends[0]);
  close(ends[1]);
  if (same < 10) throw std::runtime_error("the number of a call not learnt");
  return number;
}

char stateLetter(pid_t pid) {
  const std::string state = statusOf(pid, "State:");
  return state.empty() ? '\0' : state.front();
}

}  // namespace

long callNumber(Call call) {
  static const long write = learn(Call::write);
  static const long ppoll = learn(Call::ppoll);
  return call == Call::write ? write : ppoll;
}

CallState callStateOf(pid_t pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  CallState state;
  state.number = callIn(path, &state.arguments);
  state.state = stateLetter(pid);
  // The letter belongs to the call only where the call is the same after.
  std::vector<std::uint64_t> after;
  if (callIn(path, &after) != state.number || after != state.arguments) {
    state.number = -1;
  }
  return state;
}

bool isIn(pid_t pid, long number, In how) {
  const CallState state = callStateOf(pid);
  return state.number == number &&
         state.state == (how == In::asleep ? 'S' : 't');
}

bool waitUntilIn(pid_t pid, long number, In how,
                 std::chrono::milliseconds timeout) {
  for (auto end = Clock::now() + timeout; Clock::now() < end;) {
    const CallState state = callStateOf(pid);
    if (state.state == '\0' || state.state == 'Z') return false;
    if (state.number == number &&
        state.state == (how == In::asleep ? 'S' : 't')) {
      return true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

std::string statusOf(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with(field)) continue;
    const std::size_t value = line.find_first_not_of(" \t", field.size());
    return value == std::string::npos ? "" : line.substr(value);
  }
  return "";
}

bool isPending(pid_t pid, int signal) {
  const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
  for (const char* field : {"SigPnd:", "ShdPnd:"}) {
    const std::string mask = statusOf(pid, field);
    if (!mask.empty() && (std::stoull(mask, nullptr, 16) & bit) != 0) {
      return true;
    }
  }
  return false;
}
