#include "interrupt_handshake.h"

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "gtest/gtest.h"

namespace {

// The threads of one run take turns, one step each, in an order that the
// test picks: each atomic operation of the handshake is a step, and so is
// each write of a part of the line and each end of the run. A thread that
// decided to end the run reaches its end only at its next step, as a
// thread that heads for ExitProcess may be overtaken on the way.
class Turns {
 public:
  // At each step, the thread to run is the given index among those that
  // can still take one, or the first of them past the given choices.
  explicit Turns(std::vector<std::size_t> choices)
      : choices_(std::move(choices)) {}

  // Runs each body on a thread of its own until every thread is done or
  // one has ended the run.
  void run(std::vector<std::function<void()>> bodies);

  // Before each step of the calling thread: waits for its turn.
  void step();
  // What the calling thread did in its step, for the trace.
  void note(const std::string& what);
  // A step that ends the run: no thread takes another.
  [[noreturn]] void endRun();

  bool ended() const { return ended_; }
  // The thread that ended the run.
  std::size_t endedBy() const { return endedBy_; }
  // The step at which each thread took its first, counted from 1.
  const std::vector<std::size_t>& firstSteps() const { return firstSteps_; }
  const std::string& trace() const { return trace_; }
  // For each step, the index chosen and how many threads could take it.
  const std::vector<std::pair<std::size_t, std::size_t>>& taken() const {
    return taken_;
  }
  // The calling thread's name, "guard" or "event N".
  static std::string self();

 private:
  // Thrown into a thread that would step on once the run has ended.
  struct Over {};
  // Whose turn it is when it is no thread's: the one that picks the next.
  static constexpr std::size_t kPicker = SIZE_MAX;

  // Gives the turn to `next`, and waits until it comes back.
  void handTo(std::unique_lock<std::mutex>& lock, std::size_t next);

  std::vector<std::size_t> choices_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t turn_ = kPicker;
  std::vector<bool> done_;
  bool ended_ = false;
  std::size_t endedBy_ = 0;
  std::vector<std::size_t> firstSteps_;
  bool over_ = false;
  std::string trace_;
  std::vector<std::pair<std::size_t, std::size_t>> taken_;
};

// The one Turns that runs, and the calling thread's index in it.
Turns* turns = nullptr;
thread_local std::size_t threadIndex = 0;

// `what` and then `value`, for the trace.
std::string said(const char* what, long long value) {
  std::string text = what;
  text += std::to_string(value);
  return text;
}

std::string Turns::self() {
  return threadIndex == 0 ? "guard" : said("event ", threadIndex);
}

void Turns::handTo(std::unique_lock<std::mutex>& lock, std::size_t next) {
  const std::size_t self = turn_;
  turn_ = next;
  changed_.notify_all();
  changed_.wait(lock, [&] { return turn_ == self || over_; });
}

void Turns::step() {
  std::unique_lock lock(mutex_);
  handTo(lock, kPicker);
  if (over_) throw Over{};
}

void Turns::note(const std::string& what) {
  trace_ += "\n  ";
  trace_ += self();
  trace_ += ": ";
  trace_ += what;
}

void Turns::endRun() {
  step();
  note("ends the run");
  ended_ = true;
  endedBy_ = threadIndex;
  throw Over{};
}

void Turns::run(std::vector<std::function<void()>> bodies) {
  const std::size_t count = bodies.size();
  done_.assign(count, false);
  firstSteps_.assign(count, 0);
  std::vector<std::thread> threads;
  std::unique_lock lock(mutex_);
  for (std::size_t i = 0; i < count; ++i) {
    // Each thread goes as far as its first step before the next starts.
    turn_ = i;
    threads.emplace_back([this, i, &bodies] {
      threadIndex = i;
      try {
        bodies[i]();
      } catch (const Over&) {
      }
      const std::lock_guard done(mutex_);
      done_[i] = true;
      turn_ = kPicker;
      changed_.notify_all();
    });
    changed_.wait(lock, [&] { return turn_ == kPicker; });
  }
  while (!ended_) {
    std::vector<std::size_t> ready;
    for (std::size_t i = 0; i < count; ++i) {
      if (!done_[i]) ready.push_back(i);
    }
    if (ready.empty()) break;
    const std::size_t at = taken_.size();
    const std::size_t choice = at < choices_.size() ? choices_[at] : 0;
    taken_.emplace_back(choice, ready.size());
    if (firstSteps_[ready[choice]] == 0) firstSteps_[ready[choice]] = at + 1;
    handTo(lock, ready[choice]);
  }
  over_ = true;
  changed_.notify_all();
  lock.unlock();
  for (std::thread& thread : threads) thread.join();
}

// std::atomic's operations that the handshake uses, each a step.
template <typename T>
class SteppedAtomic {
 public:
  constexpr SteppedAtomic(T value) : value_(value) {}
  T load() {
    turns->step();
    turns->note(said("load() = ", value_));
    return value_;
  }
  void store(T value) {
    turns->step();
    turns->note(said("store(", value) + ")");
    value_ = value;
  }
  T fetch_add(T add) {
    turns->step();
    turns->note(said("fetch_add(", add) + said(") = ", value_));
    return std::exchange(value_, value_ + add);
  }

 private:
  T value_;
};

struct Outcome {
  bool ended = false;
  int partsOut = 0;
  // Whether the run was ended by the handler of an event that came after
  // another.
  bool endedBySecondEvent = false;
  std::string trace;
};

// One run of a line written in `parts` writes inside a guard, and of
// `events` events, in the order `turns` picks.
Outcome runOnce(Turns& run, int events, int parts) {
  InterruptHandshake<SteppedAtomic> handshake;
  Outcome outcome;
  std::vector<std::function<void()>> bodies;
  bodies.emplace_back([&] {
    if (handshake.guardStartEndsRun()) run.endRun();
    for (int part = 1; part <= parts; ++part) {
      run.step();
      run.note(said("writes part ", part));
      ++outcome.partsOut;
    }
    if (handshake.guardEndEndsRun()) run.endRun();
  });
  for (int event = 1; event <= events; ++event) {
    bodies.emplace_back([&] {
      // Else the handler takes no more steps: it returns, or waits for the
      // guard's end.
      if (handshake.eventEndsRunNow()) run.endRun();
    });
  }
  turns = &run;
  run.run(std::move(bodies));
  turns = nullptr;
  outcome.ended = run.ended();
  const std::vector<std::size_t>& first = run.firstSteps();
  for (std::size_t event = 1; event < first.size(); ++event) {
    outcome.endedBySecondEvent |= run.ended() && run.endedBy() != 0 &&
                                  first[event] < first[run.endedBy()];
  }
  outcome.trace = run.trace();
  return outcome;
}

// The choices of the next interleaving after `taken`, depth first; false
// after the last.
bool nextInterleaving(std::vector<std::pair<std::size_t, std::size_t>> taken,
                      std::vector<std::size_t>& choices) {
  while (!taken.empty() && taken.back().first + 1 == taken.back().second) {
    taken.pop_back();
  }
  if (taken.empty()) return false;
  choices.clear();
  for (const auto& step : taken) choices.push_back(step.first);
  ++choices.back();
  return true;
}

TEST(InterruptHandshake, NoInterleavingLetsOutPartOfALine) {
  struct Case {
    int events, parts;
    // Whether a line may be cut: only by a second event, which ends the
    // run at once for a line that may never finish.
    bool secondEventCuts;
  } cases[] = {
      {0, 2, false}, {1, 1, false}, {1, 2, false}, {1, 3, false}, {2, 2, true},
  };
  for (const Case& c : cases) {
    std::string what = said("events: ", c.events);
    what += said(", writes of the line: ", c.parts);
    SCOPED_TRACE(what);
    int cutBySecondEvent = 0;
    std::vector<std::size_t> choices;
    std::vector<std::pair<std::size_t, std::size_t>> taken;
    do {
      Turns run(choices);
      const Outcome o = runOnce(run, c.events, c.parts);
      taken = run.taken();
      // A guard that no event met lets the run go on; any event ends it.
      ASSERT_EQ(o.ended, c.events != 0)
          << (o.ended ? "the run ends without an event:"
                      : "the run goes on after the events:")
          << o.trace;
      if (o.partsOut != 0 && o.partsOut != c.parts) {
        ASSERT_TRUE(c.secondEventCuts && o.endedBySecondEvent)
            << o.partsOut << " of " << c.parts << " parts out:" << o.trace;
        ++cutBySecondEvent;
      }
    } while (nextInterleaving(taken, choices));
    // The search reaches the ends of the run in the middle of a line.
    EXPECT_EQ(cutBySecondEvent != 0, c.secondEventCuts);
  }
}

}  // namespace
