// The bundled raster example through `entry`: the model's raster finishing passes linked by the raster linking
// plan. The streamed toolpath is checked against this test's own reading of the model file: no point of a
// cutting move (feed 1 to 3) lies below the ball's drop height over every facet, the points and arcs form one
// chain broken only after a rapid break, and every point lies in the bounding box widened by tool and leads.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "abi/EntryAbi.h"
#include "Entry/KernelEntry.h"
#include "tests/Entry/StreamedEvents.h"
#include "tests/Machining/DropCutterOracle.h"
#include "tests/support/TempFolder.h"

namespace {

const std::filesystem::path kSource = MILLROOK_SOURCE_DIR;
constexpr double kBall = 3.0;
// The widest lead the example's linking plan can make: its vertical lead-in radius.
constexpr double kLead = 3.0;

using streamed::Event;
std::vector<Event>& events = streamed::Events();

class RasterLinkingExample : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    events.clear();
    TempFolder folder;
    std::ifstream in(kSource / "examples" / "raster_linking.mco.in");
    std::stringstream text;
    text << in.rdbuf();
    std::string macro = text.str();
    const std::string model = (kSource / "examples" / "stepped_block.stl").string();
    macro.replace(macro.find("@MODEL@"), 7, model);
    const std::filesystem::path path = folder.path() / "temp_Raster.mco";
    std::ofstream(path) << macro;
    const std::string narrow = path.string();
    const std::u16string wide(narrow.begin(), narrow.end());
    entry(wide.c_str(), streamed::Collect);
    triangles_ = drop_oracle::ReadBinaryStl(model);
  }

  static std::vector<drop_oracle::Triangle> triangles_;
};
std::vector<drop_oracle::Triangle> RasterLinkingExample::triangles_;

TEST_F(RasterLinkingExample, StreamsALinkedToolpathToItsEnd) {
  ASSERT_FALSE(events.empty());
  for (const Event& e : events) ASSERT_NE(e.code, CallbackCode::Status) << "the run reported a status";
  EXPECT_EQ(events.back().code, CallbackCode::ToolpathEnd);
  int cutting = 0;
  for (const Event& e : events) cutting += (e.code == CallbackCode::Point && e.feed == 2);
  EXPECT_GT(cutting, 100);
}

TEST_F(RasterLinkingExample, NoCuttingPointLiesBelowTheBallOnTheModel) {
  int checked = 0;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if ((e.code != CallbackCode::Point && e.code != CallbackCode::Arc) || e.feed < 1 || e.feed > 3) continue;
    const std::optional<double> drop = drop_oracle::Drop(drop_oracle::Cutter{kBall, kBall}, e.point.x, e.point.y,
                                                         triangles_);
    if (!drop) continue;
    ++checked;
    EXPECT_GE(e.point.z, *drop - 1e-3) << "event " << i << " at " << e.point.x << ", " << e.point.y;
  }
  EXPECT_GT(checked, 100);
}

// The leads and links between the passes are the linker's own moves: along their straight moves too, the
// ball stays out of the part.
TEST_F(RasterLinkingExample, LinkMovesClearThePartAlongTheirLength) {
  const drop_oracle::Cutter ball{kBall, kBall};
  for (std::size_t i = 1; i < events.size(); ++i) {
    const Event& e = events[i];
    const Event& before = events[i - 1];
    if (e.code != CallbackCode::Point || (e.feed != 1 && e.feed != 3)) continue;
    if (before.code != CallbackCode::Point && before.code != CallbackCode::Arc) continue;
    for (int k = 1; k < 10; ++k) {
      const CVector3d p = before.point + (e.point - before.point) * (k / 10.0);
      const std::optional<double> drop = drop_oracle::Drop(ball, p.x, p.y, triangles_);
      if (drop) {
        EXPECT_GE(p.z, *drop - 1e-3) << "move " << i << " at " << p.x << ", " << p.y << ", " << p.z;
      }
    }
  }
}

TEST_F(RasterLinkingExample, ArcsAndPointsFormOneChainBrokenOnlyAfterARapidBreak) {
  bool have = false;
  CVector3d last;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.code == CallbackCode::RapidBreak) have = false;
    if (e.code == CallbackCode::Arc) {
      ASSERT_TRUE(have) << "arc " << i << " opens the chain";
      const CVector3d d = e.start - last;
      EXPECT_LT(std::sqrt(d.Dot(d)), 1e-6) << "arc " << i << " does not start at the point sent before it";
    }
    if (e.code == CallbackCode::Point || e.code == CallbackCode::Arc) {
      last = e.point;
      have = true;
    }
  }
}

TEST_F(RasterLinkingExample, EveryPointLiesInTheBoundingBoxWidenedByToolAndLeads) {
  const double w = kBall + kLead;
  for (std::size_t i = 0; i < events.size(); ++i) {
    const Event& e = events[i];
    if (e.code != CallbackCode::Point && e.code != CallbackCode::Arc) continue;
    EXPECT_TRUE(e.point.x >= -w && e.point.x <= 100 + w && e.point.y >= -w && e.point.y <= 60 + w)
        << "event " << i << " at " << e.point.x << ", " << e.point.y;
  }
}

}  // namespace
