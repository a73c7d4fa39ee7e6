// Groups stepped ahead on worker threads: they come back in group order with the nodes one stepper gives, a
// failure comes back with its own group, a run ended early (cancelled) stops its workers, and workers that
// cannot start (the address space is used up) leave the groups to the plan's thread.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/resource.h>

#include "Machining/Passes/GridPassAhead.h"

namespace {

constexpr double kOff = -1.0;

// Waves whose height depends on the position only; a drop beyond x = 90 fails.
class Waves : public GridPassSurface {
public:
  CToolPosition Drop(const CVector2d& p) override {
    if (p.x > 90.0) throw std::runtime_error("beyond the model");
    CToolPosition q;
    q.x = p.x, q.y = p.y, q.z = std::sin(p.x) * std::cos(p.y * 0.3);
    return q;
  }
  double Classify(const CToolPosition& p, bool) override { return p.z > 0.9 ? -1.0 : 0.0; }
};

struct AheadFixture {
  CCutterShape cutter{3.0, 3.0};
  CStepCriteria criteria{0.003, 0.01, 1.0, kOff, 0.5, cutter};
  GridPassLimits limits;
  // Group k: one line along y = k from x = 0 to the group's end.
  static double End(std::size_t k) { return 10.0 + double(k % 7); }
  static void Step(std::size_t k, GridPassStepper& stepper, std::vector<GridPass>& passes, double end) {
    stepper.StepAlongSegment({0.0, double(k)}, {end, double(k)}, false);
    stepper.FinishPass();
    passes.push_back({0, {stepper.Pass().begin(), stepper.Pass().end()}});
    stepper.RecyclePass();
  }
};

std::vector<double> Flat(const std::vector<GridPass>& passes) {
  std::vector<double> out;
  for (const GridPass& pass : passes)
    for (const CToolPosition& n : pass.nodes) out.insert(out.end(), {n.x, n.y, n.z, double(n.contact.code)});
  return out;
}

TEST(GridPassAhead, GroupsComeBackInOrderAsOneStepperStepsThem) {
  AheadFixture f;
  constexpr std::size_t kGroups = 40;
  Waves alone;
  GridPassStepper single(f.criteria, alone, f.limits);
  for (const int threads : {1, 2, 5}) {
    SCOPED_TRACE(threads);
    GridPassAhead ahead(
        kGroups, threads, f.criteria, f.limits, [] { return std::make_unique<Waves>(); },
        [](std::size_t k, GridPassStepper& s, std::vector<GridPass>& out) { AheadFixture::Step(k, s, out, AheadFixture::End(k)); });
    for (std::size_t k = 0; k < kGroups; ++k) {
      std::vector<GridPass> expected;
      AheadFixture::Step(k, single, expected, AheadFixture::End(k));
      EXPECT_EQ(Flat(ahead.Take(k)), Flat(expected)) << k;
    }
    EXPECT_GT(ahead.Counters().refinementDrops, 0);
  }
}

// The address space this process maps now, from /proc/self/status; 0 when it cannot be read.
std::uint64_t MappedBytes() {
  std::FILE* status = std::fopen("/proc/self/status", "r");
  if (!status) return 0;
  char line[256];
  unsigned long long kilobytes = 0;
  while (std::fgets(line, sizeof line, status))
    if (std::sscanf(line, "VmSize: %llu kB", &kilobytes) == 1) break;
  std::fclose(status);
  return kilobytes * 1024;
}

// In a child: under an address-space limit a few megabytes above what is mapped, no thread's stack finds room,
// and the groups still come back in order with the nodes one stepper gives. Exits 0 when they do.
[[noreturn]] void StepWithNoRoomForThreads() {
  AheadFixture f;
  constexpr std::size_t kGroups = 12;
  Waves alone;
  GridPassStepper single(f.criteria, alone, f.limits);
  std::vector<std::vector<double>> expected;
  for (std::size_t k = 0; k < kGroups; ++k) {
    std::vector<GridPass> passes;
    AheadFixture::Step(k, single, passes, AheadFixture::End(k));
    expected.push_back(Flat(passes));
  }
  const rlimit limit{MappedBytes() + 4 * 1024 * 1024, RLIM_INFINITY};
  if (limit.rlim_cur <= 4 * 1024 * 1024 || ::setrlimit(RLIMIT_AS, &limit) != 0) std::_Exit(2);
  int wrong = 0;
  {
    GridPassAhead ahead(
        kGroups, 4, f.criteria, f.limits, [] { return std::make_unique<Waves>(); },
        [](std::size_t k, GridPassStepper& s, std::vector<GridPass>& out) { AheadFixture::Step(k, s, out, AheadFixture::End(k)); });
    for (std::size_t k = 0; k < kGroups; ++k)
      if (Flat(ahead.Take(k)) != expected[k]) ++wrong;
    if (ahead.Counters().refinementDrops == 0) ++wrong;
  }
  std::_Exit(wrong == 0 ? 0 : 3);
}

TEST(GridPassAhead, WorkersThatCannotStartLeaveTheGroupsToThePlansThread) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "a sanitizer's own maps need more address space than the limit leaves";
#endif
  EXPECT_EXIT(StepWithNoRoomForThreads(), ::testing::ExitedWithCode(0), "");
}

TEST(GridPassAhead, FailureComesBackWithItsGroupAndEndsNothingBefore) {
  AheadFixture f;
  GridPassAhead ahead(
      12, 3, f.criteria, f.limits, [] { return std::make_unique<Waves>(); },
      [](std::size_t k, GridPassStepper& s, std::vector<GridPass>& out) {
        AheadFixture::Step(k, s, out, k == 7 ? 95.0 : 10.0);
      });
  for (std::size_t k = 0; k < 7; ++k) EXPECT_FALSE(ahead.Take(k).empty()) << k;
  EXPECT_THROW(ahead.Take(7), std::runtime_error);
}

TEST(GridPassAhead, RunEndedEarlyStopsItsWorkers) {
  AheadFixture f;
  {
    GridPassAhead ahead(
        1000, 4, f.criteria, f.limits, [] { return std::make_unique<Waves>(); },
        [](std::size_t k, GridPassStepper& s, std::vector<GridPass>& out) { AheadFixture::Step(k, s, out, 10.0); });
    EXPECT_FALSE(ahead.Take(0).empty());
  }  // the destructor returns although 999 groups were never taken
  SUCCEED();
}

}  // namespace
