/*
 * Leases lower and refill one mutex-guarded count of free threads; starting a thread leaves that
 * count unchanged.
 */
#include "tool/pass/thread_budget.h"

#include <algorithm>
#include <new>
#include <system_error>

namespace tool {

std::optional<std::thread> start_system_thread(std::function<void()> work) {
  try {
    return std::thread(std::move(work));
  } catch (const std::system_error&) {
    return std::nullopt;
  } catch (const std::bad_alloc&) {
    return std::nullopt;
  }
}

unsigned ThreadBudget::take(unsigned wanted, unsigned minimum) {
  const std::lock_guard lock(mutex_);
  const unsigned taken = std::min(wanted, free_);
  // With 3 free, wanted 9 and minimum 4, this returns 0 and free_ stays 3.
  if (taken < minimum || taken == 0) return 0;
  free_ -= taken;
  return taken;
}

void ThreadBudget::give_back(unsigned threads) {
  const std::lock_guard lock(mutex_);
  free_ += threads;
}

unsigned ThreadBudget::free_threads() const {
  const std::lock_guard lock(mutex_);
  return free_;
}

void ThreadLease::keep(unsigned kept) {
  if (kept >= threads_) return;
  budget_.give_back(threads_ - kept);
  // The destructor gives back threads_, so without this the surplus would be returned twice.
  threads_ = kept;
}

}  // namespace tool
