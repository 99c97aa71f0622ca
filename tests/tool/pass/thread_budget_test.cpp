#include "tool/pass/thread_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <optional>
#include <thread>

namespace {

TEST(ThreadBudget, HandsOutTheSlotsThatAreFreeAndTakesThemBack) {
  tool::ThreadBudget budget(5);
  EXPECT_EQ(budget.take(3), 3u);
  EXPECT_EQ(budget.take(3), 2u) << "only what is left";
  EXPECT_EQ(budget.take(1), 0u);
  budget.give_back(4);
  EXPECT_EQ(budget.free_slots(), 4u);
  {
    tool::ThreadSlots slots(budget, 10);
    EXPECT_EQ(slots.count(), 4u);
    slots.keep(1);
    EXPECT_EQ(budget.free_slots(), 3u);
  }
  EXPECT_EQ(budget.free_slots(), 4u) << "slots go back when they are no longer held";
}

TEST(ThreadBudget, StartsThreadsThroughItsStartAndTheSystemsByDefault) {
  std::atomic<int> ran = 0;
  tool::ThreadBudget budget(1);
  std::optional<std::thread> thread = budget.start([&] { ++ran; });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_EQ(ran, 1);
  const tool::ThreadBudget refusing(1, [](std::function<void()>) { return std::optional<std::thread>(); });
  EXPECT_FALSE(refusing.start([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
}

}  // namespace
