/*
 * Follows the count of free threads in a budget while leases take and return them, then checks how
 * the budget starts a thread. A lease gives back what it holds when it goes out of scope, so the
 * inner blocks matter as much as the calls.
 */
#include "tool/pass/thread_budget.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <thread>

namespace {

TEST(ThreadBudget, LeasesWhatIsFreeAndNoneBelowTheMinimum) {
  tool::ThreadBudget budget(4);
  {
    const tool::ThreadLease held(budget, 1);
    EXPECT_EQ(held.threads(), 1u);
    // Asks for 8 with 3 free, and takes 3 because that still meets the minimum of 2.
    const tool::ThreadLease workers(budget, 8, 2);
    EXPECT_EQ(workers.threads(), 3u) << "the rest, not more";
    const tool::ThreadLease none_left(budget, 1);
    EXPECT_EQ(none_left.threads(), 0u);
  }
  const tool::ThreadLease one(budget, 3);
  EXPECT_EQ(one.threads(), 3u) << "the leases gave their threads back";
  const tool::ThreadLease below_minimum(budget, 4, 2);
  EXPECT_EQ(below_minimum.threads(), 0u) << "one free, two needed";
  const tool::ThreadLease nothing_wanted(budget, 0);
  EXPECT_EQ(nothing_wanted.threads(), 0u);
  // The last free thread can still be taken, so the refused lease kept nothing.
  EXPECT_EQ(budget.take(1), 1u);
}

TEST(ThreadBudget, ALeaseGivesBackWhatItDoesNotKeep) {
  tool::ThreadBudget budget(5);
  {
    tool::ThreadLease lease(budget, 10);
    EXPECT_EQ(lease.threads(), 5u);
    lease.keep(2);
    EXPECT_EQ(lease.threads(), 2u);
    EXPECT_EQ(budget.free_threads(), 3u);
  }
  EXPECT_EQ(budget.free_threads(), 5u);
}

TEST(ThreadBudget, StartsThreadsThroughItsStartAndTheSystemsByDefault) {
  std::atomic<int> ran = 0;
  const tool::ThreadBudget budget(1);
  std::optional<std::thread> thread = budget.start([&] { ++ran; });
  ASSERT_TRUE(thread);
  thread->join();
  EXPECT_EQ(ran, 1);
  // A start that returns no thread is passed on as such, and the work is not run in its place.
  const tool::ThreadBudget refusing(1, [](std::function<void()>) { return std::optional<std::thread>(); });
  EXPECT_FALSE(refusing.start([&] { ++ran; }));
  EXPECT_EQ(ran, 1);
}

}  // namespace
