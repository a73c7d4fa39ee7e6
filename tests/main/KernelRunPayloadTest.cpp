// The run's reading of the kernel's records: each field taken whole from where the kernel writes it.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "compute/KernelRun.h"
#include "abi/EntryAbi.h"

namespace {

// Feed types beyond one byte's range, and a negative one, as an int32 holds them.
constexpr std::int32_t kFeedTypes[] = {0, 3, 256, 65538, -1};

// An in-process kernel that sends one point and one arc per feed type.
void SendEveryFeedType(const char16_t*, EntryCallback callback) {
  for (const std::int32_t feedType : kFeedTypes) {
    PointPayload point{1, 2, 3, feedType};
    callback(CallbackCode::Point, &point);
    ArcPayload arc{{10, 11, 12}, 5, {0, 0, 1}, {15, 11, 12}, {10, 16, 12}, feedType};
    callback(CallbackCode::Arc, &arc);
  }
  callback(CallbackCode::ToolpathEnd, nullptr);
}

struct ReceivedArc {
  int kind;
  TKernelPoint start, end, centre, normal;
};

class Received : public TKernelEventSink {
public:
  void KernelStatus(int, int) override {}
  void KernelProgress(int) override {}
  void KernelLine(int kind, const TKernelPoint& point) override {
    lineKinds.push_back(kind);
    lastPoint = point;
  }
  void KernelArc(int kind, const TKernelPoint& start, const TKernelPoint& end, const TKernelPoint& centre,
                 const TKernelPoint& normal) override {
    arcs.push_back({kind, start, end, centre, normal});
  }
  void KernelToolpathEnd() override { ended = true; }
  std::vector<int> lineKinds;
  TKernelPoint lastPoint;
  std::vector<ReceivedArc> arcs;
  bool ended = false;
};

void ExpectPoint(const TKernelPoint& point, double x, double y, double z, const char* what) {
  EXPECT_EQ(point.X, x) << what;
  EXPECT_EQ(point.Y, y) << what;
  EXPECT_EQ(point.Z, z) << what;
}

TEST(KernelRunPayloads, FeedTypesAndArcFieldsArriveWhole) {
  TKernelRun run(&SendEveryFeedType);
  Received received;
  run.Run(QStringLiteral("unused.mco"), received);
  ASSERT_TRUE(received.ended);
  const std::vector<int> expected(std::begin(kFeedTypes), std::end(kFeedTypes));
  EXPECT_EQ(received.lineKinds, expected);
  ExpectPoint(received.lastPoint, 1, 2, 3, "point");
  ASSERT_EQ(received.arcs.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    const ReceivedArc& arc = received.arcs[i];
    EXPECT_EQ(arc.kind, expected[i]);
    ExpectPoint(arc.start, 15, 11, 12, "arc start");
    ExpectPoint(arc.end, 10, 16, 12, "arc end");
    ExpectPoint(arc.centre, 10, 11, 12, "arc centre");
    ExpectPoint(arc.normal, 0, 0, 1, "arc normal");
  }
}

}  // namespace
