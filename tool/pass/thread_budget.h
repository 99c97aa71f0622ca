// Threads that passes running side by side share: each trace of a run over
// several traces holds one while it is rewritten, and the threaded pass over
// a large trace leases what is free for its workers, so that together they
// never run more threads than the budget allows.
#pragma once

#include <mutex>

namespace tool {

class ThreadBudget {
 public:
  explicit ThreadBudget(unsigned threads) : free_(threads) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // Takes up to `wanted` of the threads that are free, without waiting, but
  // none unless at least `minimum` are; returns how many it took.
  unsigned take(unsigned wanted, unsigned minimum = 1);
  void give_back(unsigned threads);

 private:
  std::mutex mutex_;
  unsigned free_;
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

 private:
  ThreadBudget& budget_;
  unsigned threads_;
};

}  // namespace tool
