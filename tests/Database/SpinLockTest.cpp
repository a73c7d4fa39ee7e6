#include <gtest/gtest.h>

#include <thread>

#include "Database/SpinLock.h"

namespace {

TEST(SpinLock, BackoffSchedule) {
  const std::pair<unsigned, unsigned> cases[] = {{6, 0},  {20, 0},  {21, 2},  {22, 4},   {23, 8},
                                                 {26, 64}, {27, 128}, {28, 128}, {1000, 128}};
  for (const auto& [round, milliseconds] : cases) EXPECT_EQ(SpinBackoffMilliseconds(round), milliseconds) << round;
}

TEST(SpinLock, UncontendedAndContended) {
  ResetSpinStatistics();
  CSpinLock lock;
  lock.Acquire();
  EXPECT_TRUE(lock.IsHeld());
  EXPECT_FALSE(lock.TryAcquire());
  lock.Release();
  EXPECT_EQ(GetSpinStatistics().budget, 1000u);

  // A lock held across the whole spin budget sends the waiter to sleep and shortens the next budget.
  lock.Acquire();
  std::thread waiter([&] {
    CSpinLockGuard guard(lock);
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  lock.Release();
  waiter.join();
  EXPECT_FALSE(lock.IsHeld());
  EXPECT_EQ(GetSpinStatistics().budget, 30u);
}

TEST(SpinLock, GuardReleasesOnException) {
  CSpinLock lock;
  try {
    CSpinLockGuard guard(lock);
    throw 1;
  } catch (int) {
  }
  EXPECT_FALSE(lock.IsHeld());
}

}  // namespace
