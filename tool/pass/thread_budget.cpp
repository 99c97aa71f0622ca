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

unsigned ThreadBudget::take(unsigned wanted) {
  const std::lock_guard lock(mutex_);
  const unsigned taken = std::min(wanted, free_);
  free_ -= taken;
  return taken;
}

void ThreadBudget::give_back(unsigned slots) {
  const std::lock_guard lock(mutex_);
  free_ += slots;
}

unsigned ThreadBudget::free_slots() const {
  const std::lock_guard lock(mutex_);
  return free_;
}

void ThreadSlots::keep(unsigned kept) {
  if (kept >= count_) return;
  budget_.give_back(count_ - kept);
  count_ = kept;
}

}  // namespace tool
