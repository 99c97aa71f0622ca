#include "tool/pass/thread_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(ThreadBudget, LeasesWhatIsFreeAndNoneBelowTheMinimum) {
  tool::ThreadBudget budget(4);
  {
    const tool::ThreadLease held(budget, 1);
    EXPECT_EQ(held.threads(), 1u);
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
  EXPECT_EQ(budget.take(1), 1u);
}

}  // namespace
