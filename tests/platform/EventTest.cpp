/*
 * Checks the event's two ways of waiting, for a pulse counted by generation and for a state that
 * stays set, and that a named thread carries its name and is joined by its destructor.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "platform/Event.h"
#include "platform/Thread.h"

namespace {

using namespace std::chrono_literals;

TEST(Event, PulseBeforeTheWaitStillWakesAWaiterThatLookedEarlier) {
  platform::Event event;
  const auto seen = event.Generation();
  event.Pulse();
  EXPECT_TRUE(event.WaitForPulse(seen, 0ms));
  EXPECT_FALSE(event.IsSet());
  EXPECT_FALSE(event.WaitForPulse(event.Generation(), 1ms));
}

TEST(Event, PulseWakesEveryWaiter) {
  platform::Event event;
  std::atomic<int> woken{0};
  // Read before the threads start, so the pulse counts even for a thread that begins waiting after
  // it.
  const auto seen = event.Generation();
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (event.WaitForPulse(seen, 1h)) ++woken;
    });
  event.Pulse();
  for (auto& waiter : waiters) waiter.join();
  EXPECT_EQ(woken, 4);
}

TEST(Event, SetStaysUntilReset) {
  platform::Event event;
  EXPECT_FALSE(event.WaitForSet(0ms));
  event.Set();
  EXPECT_TRUE(event.WaitForSet(0ms));
  EXPECT_TRUE(event.WaitForPulse(event.Generation(), 0ms));
  event.Reset();
  EXPECT_FALSE(event.IsSet());
}

TEST(NamedThread, RunsUnderItsNameAndJoinsOnDestruction) {
  std::string seen;
  {
    // The closing brace joins the thread, so `seen` is written before it is compared.
    platform::NamedThread thread("LzyArchvr", [&] { seen = platform::CurrentThreadName(); });
  }
  EXPECT_EQ(seen, "LzyArchvr");
}

}  // namespace
