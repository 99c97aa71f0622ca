#include "tool/pass/thread_budget.h"

#include <algorithm>

namespace tool {

unsigned ThreadBudget::take(unsigned wanted, unsigned minimum) {
  const std::lock_guard lock(mutex_);
  const unsigned taken = std::min(wanted, free_);
  if (taken < minimum || taken == 0) return 0;
  free_ -= taken;
  return taken;
}

void ThreadBudget::give_back(unsigned threads) {
  const std::lock_guard lock(mutex_);
  free_ += threads;
}

}  // namespace tool
