#include <gtest/gtest.h>

#include <cstdint>
#include <thread>

#include "Runtime/ThreadCpuTimer.h"
#include "Runtime/Memory/ThreadHeap.h"
#include "Runtime/TimerCategory.h"
#include "Runtime/Memory/ValueStatistics.h"

namespace {

std::int64_t TotalCount(const CTimerCategory& category) {
  std::int64_t total = 0;
  for (const auto& bin : category.Samples()) total += bin.second;
  return total;
}

TEST(TimerCategory, FiftyDistinctTimesRebinIntoEqualWidths) {
  CTimerCategory category(CTimerCategory::kPrimaryNameId);
  for (int i = 0; i < 49; ++i) category.AddSample(1000 + i * 100);
  EXPECT_EQ(category.Samples().size(), 49u);
  category.AddSample(1000 + 49 * 100 + 50);  // highest 5950: width (5950 - 1000) * 0.02 = 99
  ASSERT_EQ(category.Samples().size(), 50u);
  std::int64_t expectedKey = 1000;
  for (const auto& bin : category.Samples()) {
    EXPECT_EQ(bin.first, expectedKey);
    expectedKey += 99;
  }
  EXPECT_EQ(TotalCount(category), 50);
  // The highest times lie beyond the last bin's key and land in it.
  EXPECT_EQ(category.Samples().rbegin()->second, 2);

  // Full: a time goes to the first bin not below it, or to the last.
  category.AddSample(1001);
  EXPECT_EQ(category.Samples().at(1099), 1);
  category.AddSample(999999);
  EXPECT_EQ(category.Samples().rbegin()->second, 3);
  EXPECT_EQ(category.Samples().size(), 50u);
}

TEST(TimerCategory, TimesCloserThanFiftyTicksCollapseIntoOneBin) {
  CTimerCategory category(CTimerCategory::kPrimaryNameId);
  category.AddSample(700);
  for (int i = 0; i < 49; ++i) category.AddSample(700 + i);
  EXPECT_EQ(category.Samples().size(), 49u);
  // The fiftieth distinct time starts the re-bin: width (749 - 700) * 0.02 truncates to 0.
  category.AddSample(749);
  ASSERT_EQ(category.Samples().size(), 1u);
  EXPECT_EQ(category.Samples().begin()->first, 700);
  EXPECT_EQ(TotalCount(category), 51);
}

TEST(TimerCategory, SubCategoriesAreTheCategoryItself) {
  CTimerCategory category(CTimerCategory::kPrimaryNameId);
  EXPECT_EQ(&category.GetSubCategory(5), &category);
  EXPECT_EQ(GetRootTimerCategory().NameId(), 39070);
}

TEST(ThreadCpuTimer, AccumulatesTheCallingThreadsCpuTime) {
  CThreadCpuTimer timer;
  EXPECT_TRUE(timer.IsStopped());
  EXPECT_EQ(timer.GetElapsed(), 0);
  timer.Start();
  EXPECT_FALSE(timer.IsStopped());
  // Spin until the thread's clock has moved; no assumption about how fast.
  volatile double sink = 0;
  while (timer.GetElapsed() == 0) sink = sink + 1.0;
  timer.Stop();
  const std::int64_t first = timer.GetElapsed();
  EXPECT_GT(first, 0);
  EXPECT_EQ(timer.IntervalCount(), 1);
  EXPECT_EQ(timer.GetElapsed(), first);  // stopped: no running interval

  // A second interval on another thread adds that thread's time.
  std::thread([&] {
    timer.Start();
    volatile double spin = 0;
    while (timer.GetElapsed() == first) spin = spin + 1.0;
    timer.Stop();
  }).join();
  EXPECT_GT(timer.GetElapsed(), first);
  EXPECT_EQ(timer.IntervalCount(), 2);
  timer.Reset();
  EXPECT_EQ(timer.GetElapsed(), 0);
  EXPECT_EQ(timer.IntervalCount(), 0);
}

TEST(ThreadCpuTimer, StopsAfterStopsAndReadersOnOtherThreadsAddNothing) {
  CThreadCpuTimer timer;
  timer.Stop();  // never started: no time, one interval
  EXPECT_EQ(timer.GetElapsed(), 0);
  timer.Start();
  volatile double sink = 0;
  while (timer.GetElapsed() == 0) sink = sink + 1.0;
  timer.Stop();
  const std::int64_t stopped = timer.GetElapsed();
  // Time spent while stopped is not counted by a second Stop.
  for (int i = 0; i < 2000000; ++i) sink = sink + 1.0;
  timer.Stop();
  EXPECT_EQ(timer.GetElapsed(), stopped);

  // The polling thread reads while the worker runs.
  timer.Start();
  std::thread reader([&] {
    for (int i = 0; i < 1000; ++i) EXPECT_GE(timer.GetElapsed(), stopped);
  });
  for (int i = 0; i < 1000; ++i) sink = sink + 1.0;
  reader.join();
  timer.Stop();
  EXPECT_GE(timer.GetElapsed(), stopped);
}

TEST(ValueStatistics, TracksCountExtremesSumAndValues) {
  CThreadHeap heap;
  heap.SetReportStatistics(false);
  CValueStatistics statistics(&heap);
  for (double value : {3.0, 1.0, 5.0}) statistics.AddValue(value);
  EXPECT_EQ(statistics.Count(), 3);
  EXPECT_EQ(statistics.Minimum(), 1.0);
  EXPECT_EQ(statistics.Maximum(), 5.0);
  EXPECT_EQ(statistics.Sum(), 9.0);
  ASSERT_EQ(statistics.Values().size(), 3u);
  EXPECT_EQ(statistics.Values()[1], 1.0);
  EXPECT_GT(heap.GetStatistics().bytesRequested, 0);

  CValueStatistics single;
  single.AddValue(-2.0);
  EXPECT_EQ(single.Minimum(), -2.0);
  EXPECT_EQ(single.Maximum(), -2.0);
}

}  // namespace
