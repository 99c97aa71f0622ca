// The threads a run may start beside its own, shared by every pass of the
// run. A slot is one thread. A batch that rewrites several traces side by
// side takes a slot for each trace it gives a thread of its own; the
// threaded pass of a large trace takes what is free for its reader and its
// workers, and runs on the caller's thread alone, which needs no slot, when
// it gets too few. Slots go back when the threads that held them have
// ended, so that a trace that finishes leaves its slots to the others.
//
// Threads are started through the budget. A thread that the system does
// not give is no error: the caller goes on with the threads it has, and
// gives the slot back.
#pragma once

#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace tool {

// Starts `work` on a thread of its own; nothing when no thread is given.
using ThreadStart = std::function<std::optional<std::thread>(std::function<void()> work)>;

// The system's threads: nothing when the system refuses one (or memory for
// it runs out).
std::optional<std::thread> start_system_thread(std::function<void()> work);

class ThreadBudget {
 public:
  explicit ThreadBudget(unsigned slots, ThreadStart start = start_system_thread)
      : free_(slots), start_(std::move(start)) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // Takes up to `wanted` slots; returns how many it took (0 when none is
  // free).
  unsigned take(unsigned wanted);
  void give_back(unsigned slots);
  unsigned free_slots() const;

  // Starts `work` on a thread in a slot that the caller has taken.
  std::optional<std::thread> start(std::function<void()> work) const { return start_(std::move(work)); }

 private:
  mutable std::mutex mutex_;
  unsigned free_;
  ThreadStart start_;
};

// Slots taken from a budget for as long as it lives.
class ThreadSlots {
 public:
  ThreadSlots(ThreadBudget& budget, unsigned wanted) : budget_(budget), count_(budget.take(wanted)) {}
  ~ThreadSlots() { budget_.give_back(count_); }
  ThreadSlots(const ThreadSlots&) = delete;
  ThreadSlots& operator=(const ThreadSlots&) = delete;

  unsigned count() const { return count_; }
  // Gives back the slots beyond the first `kept`.
  void keep(unsigned kept);
  ThreadBudget& budget() const { return budget_; }

 private:
  ThreadBudget& budget_;
  unsigned count_;
};

}  // namespace tool
