// Threads that passes running side by side share, so that together they
// never run more than the budget allows: each trace of a run over several
// traces holds one while it is rewritten, and the threaded pass over a
// large trace leases what is free for its reader and its workers, and runs
// on the caller's thread alone, which needs no thread of the budget, when
// it gets too few. Leased threads go back when the lease ends, so that a
// trace that finishes leaves its threads to the others.
//
// Threads are started through the budget. A thread that the system does
// not give is no error: the caller goes on with the threads it has, and
// gives the rest of its lease back.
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
  explicit ThreadBudget(unsigned threads, ThreadStart start = start_system_thread)
      : free_(threads), start_(std::move(start)) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // Takes up to `wanted` of the threads that are free, without waiting, but
  // none unless at least `minimum` are; returns how many it took.
  unsigned take(unsigned wanted, unsigned minimum = 1);
  void give_back(unsigned threads);
  unsigned free_threads() const;

  // Starts `work` on one of the threads that the caller has taken.
  std::optional<std::thread> start(std::function<void()> work) const { return start_(std::move(work)); }

 private:
  mutable std::mutex mutex_;
  unsigned free_;
  ThreadStart start_;
};

// Threads taken from a budget for as long as the lease lives.
class ThreadLease {
 public:
  ThreadLease(ThreadBudget& budget, unsigned wanted, unsigned minimum = 1)
      : budget_(budget), threads_(budget.take(wanted, minimum)) {}
  ~ThreadLease() { budget_.give_back(threads_); }
  ThreadLease(const ThreadLease&) = delete;
  ThreadLease& operator=(const ThreadLease&) = delete;

  unsigned threads() const { return threads_; }
  ThreadBudget& budget() const { return budget_; }
  // Gives back the threads beyond the first `kept`.
  void keep(unsigned kept);

 private:
  ThreadBudget& budget_;
  unsigned threads_;
};

}  // namespace tool
