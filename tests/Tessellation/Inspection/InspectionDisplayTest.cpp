// The display evaluators of inspection vectors and results, drawn into the recording context.

#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Inspection/InspectionClasses.h"
#include "Tessellation/Inspection/InspectionResult.h"
#include "Tessellation/Inspection/InspectionVector.h"
#include "Tessellation/TessEvaluatorTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using tess_testing::DisplayEvaluator;

// Draws inspection vectors and results from a temporary database and checks the recorded shapes
// and the reported vertices. As the evaluators find their entity by key, each test first stores a
// filled entity through Make and then passes its key to Draw or Points. The database is the
// thread's own from the fixture's constructor to its destructor.
class InspectionDisplayTest : public ::testing::Test {
protected:
  InspectionDisplayTest() : db(Options()) {
    RegisterCollectionClasses();
    RegisterInspectionClasses();
    SetThreadDatabase(&db);
  }
  // The thread's pointer is cleared while the database member is still alive.
  ~InspectionDisplayTest() override { SetThreadDatabase(nullptr); }
  CEntityDatabaseOptions Options() const {
    CEntityDatabaseOptions options;
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = folder.path().string();
    return options;
  }
  // The type number comes from T itself, so class and stored type cannot disagree.
  template <class T, class Fill>
  CEntityKey Make(Fill fill) {
    CEntityKey key;
    CEntityHolderW<T> entity(&db, key, T::kTypeNumber);
    fill(*entity);
    return key;
  }
  // Marker and circle geometry is filled in whatever the flags say, so only the flags can decide
  // whether it is drawn.
  CEntityKey Vector(bool excluded, bool hasCircle) {
    return Make<CInspectionVector>([&](CInspectionVector& v) {
      v.outerPoint = {0, 0, 10};
      v.surfacePoint = {0, 0, 5};
      v.excluded = excluded;
      v.marker1 = {1, 0, 5};
      v.marker2 = {-1, 0, 5};
      v.markerRadius = 0.5;
      v.hasCircle = hasCircle;
      v.circleCentre = {0, 0, 4};
      v.circleAxis = {0, 0, 1};
      v.circleRadius = 7;
    });
  }
  CRecordingDrawContext Draw(CEntityKey key) {
    CRecordingDrawContext context;
    auto evaluator = DisplayEvaluator(&db, key, DrawType::Smooth, DrawType::Smooth);
    EXPECT_TRUE(evaluator.get());
    if (evaluator.get()) evaluator->Draw(context, 1.0f, true);
    return context;
  }
  std::vector<CVector3f> Points(CEntityKey key) {
    CRecordingVertexSink sink;
    auto evaluator = DisplayEvaluator(&db, key, DrawType::Smooth, DrawType::Smooth);
    evaluator->SpoolVertices(sink);
    return sink.vertices;
  }

  // Has to stay ahead of the database, whose options take their path from this folder during
  // construction.
  TempFolder folder;
  CEntityDatabase db;
};

TEST_F(InspectionDisplayTest, VectorDrawsItsLineMarkersAndCircle) {
  struct Case {
    bool excluded, hasCircle;
    std::size_t spheres, circles;
  };
  // The two flags act independently: exclusion adds both marker spheres, and the circle flag adds
  // one circle.
  const Case cases[] = {{false, false, 0, 0}, {true, false, 2, 0}, {false, true, 0, 1}, {true, true, 2, 1}};
  for (const Case& c : cases) {
    const CRecordingDrawContext context = Draw(Vector(c.excluded, c.hasCircle));
    ASSERT_EQ(context.Count(CDrawRecord::Line), 1u);
    EXPECT_EQ(context.Count(CDrawRecord::Sphere), c.spheres) << c.excluded;
    EXPECT_EQ(context.Count(CDrawRecord::Circle), c.circles) << c.hasCircle;
    for (const CDrawRecord& r : context.records) {
      if (r.kind == CDrawRecord::Line) {
        EXPECT_EQ(r.points, (std::vector<CVector3f>{{0, 0, 10}, {0, 0, 5}}));
      }
      if (r.kind == CDrawRecord::Sphere) {
        EXPECT_EQ(r.radii[0], 0.5);
        EXPECT_EQ(r.colour, 2);
        EXPECT_EQ(r.opacity, 1.0f);
      }
      if (r.kind == CDrawRecord::Circle) {
        // The centre comes first, then the axis direction.
        EXPECT_EQ(r.centres, (std::vector<CVector3d>{{0, 0, 4}, {0, 0, 1}}));
        EXPECT_EQ(r.radii[0], 7.0);
        EXPECT_EQ(r.colour, 1);
      }
    }
  }
}

TEST_F(InspectionDisplayTest, VectorReportsMarkersOnlyWhenExcluded) {
  // The circle flag is set here, yet the circle adds no vertices.
  EXPECT_EQ(Points(Vector(false, true)), (std::vector<CVector3f>{{0, 0, 10}, {0, 0, 5}}));
  EXPECT_EQ(Points(Vector(true, true)), (std::vector<CVector3f>{{0, 0, 10}, {0, 0, 5}, {1, 0, 5}, {-1, 0, 5}}));
}

TEST_F(InspectionDisplayTest, ResultDrawsNothingAndReportsCorrectedEndThenDisplayPoint) {
  const CEntityKey key = Make<CInspectionResult>([](CInspectionResult& r) {
    // The calibration moves the end to 5 + 0.125 = 5.125, leaving a deviation of 5.25 - 5.125 =
    // 0.125. The display point scales that by 2 from the uncorrected end: 5 + 0.25 = 5.25. These
    // values are exact in binary, so they can be compared for equality.
    r.Set({0, 0, 9}, {0, 0, 5}, {0, 0, 5.25f}, {}, 2, 0.15, -0.01, {0, 0, 0.125f}, 0);
  });
  EXPECT_TRUE(Draw(key).records.empty());
  EXPECT_EQ(Points(key), (std::vector<CVector3f>{{0, 0, 5.125f}, {0, 0, 5.25f}}));
}

}  // namespace
