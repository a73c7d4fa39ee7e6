// The display evaluators of datum points, drilling data and holes, drawn into the recording context under the
// render styles of the settings.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "Database/CollectionRegistration.h"
#include "Database/EntityDatabase.h"
#include "Database/TessCollection.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/ThreadDatabase.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Holes/DatumPoint.h"
#include "Tessellation/Holes/DrillingData.h"
#include "Tessellation/Holes/HoleClasses.h"
#include "Tessellation/Holes/HoleData.h"
#include "Tessellation/TessEvaluatorTestSupport.h"
#include "tests/support/TempFolder.h"

namespace {

using tess_testing::DisplayEvaluator;

// Stores hole entities in a temporary database, runs their display evaluators and checks the draw
// records and vertices that come out. The fixture makes its database the thread's own and installs
// a map-backed settings store, so a test first writes a render style, then makes entities by key
// and draws them. Draw records shapes, while Points collects the vertices the same evaluator
// spools. Both look the entity up again by key, so the write holder that filled it has to be gone
// by then.
class HoleDisplayTest : public ::testing::Test {
protected:
  // Options() runs here, before the constructor body, and reads the folder member, so the folder
  // must already be constructed.
  HoleDisplayTest() : db(Options()) {
    RegisterCollectionClasses();
    RegisterHoleClasses();
    SetThreadDatabase(&db);
    backend = std::make_shared<CMapSettingsBackend>();
    KernelSettings::InstallBackend(backend);
  }
  // The body runs before the members are destroyed, so the settings and the thread let go of the
  // backend and the database while both still exist.
  ~HoleDisplayTest() override {
    KernelSettings::InstallBackend(nullptr);
    SetThreadDatabase(nullptr);
  }
  CEntityDatabaseOptions Options() const {
    CEntityDatabaseOptions options;
    // An hour is far longer than a test runs, so neither timed period elapses while one is
    // checking its results.
    options.timing.archiverPeriod = std::chrono::hours(1);
    options.timing.pagerTick = std::chrono::hours(1);
    options.pageFileFolder = folder.path().string();
    return options;
  }
  // ASSERT_TRUE leaves only this helper when it fails; the calling test is marked as failed but
  // carries on.
  void SetStyle(const char16_t* name, int value) {
    ASSERT_TRUE(KernelSettings::Get().WriteInt(SettingsRoot::Host, u"6.0\\Options\\Graphics", name, value));
  }
  // The holder creates the entity, fills in the key and ends on return, before the caller can open
  // the entity for display. T has to be the class registered for the given type number.
  template <class T, class Fill>
  CEntityKey Make(std::int32_t type, Fill fill) {
    CEntityKey key;
    CEntityHolderW<T> entity(&db, key, type);
    fill(*entity);
    return key;
  }
  CRecordingDrawContext Draw(CEntityKey key) {
    CRecordingDrawContext context;
    auto evaluator = DisplayEvaluator(&db, key, DrawType::Smooth, DrawType::Smooth);
    // A fatal assertion cannot be used in a function that returns a value, so a missing evaluator
    // is noted as a failure and an empty context is returned.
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
  // The bottom diameter is half the top one: diameter 6 gives radii 3 and 1.5. With the direction
  // +z, the bottom lies below the position, at z = 0 - 5 = -5 for depth 5.
  CEntityKey Datum(double depth, double diameter) {
    return Make<CDrillingData>(CDrillingData::kTypeNumber, [&](CDrillingData& d) {
      d.Set({10, 20, 0}, {0, 0, 1}, depth, diameter, diameter / 2.0);
    });
  }
  // Top diameter 8, bottom diameter 2 and depth 10 from z = 3 along -z, so the bottom centre is
  // (1, 2, -7).
  CEntityKey Hole() {
    return Make<CConicalHoleData>(CConicalHoleData::kTypeNumber,
                                  [](CConicalHoleData& h) { h.Set({1, 2, 3}, {0, 0, 1}, 8, 2, 10, false); });
  }

  // Declaration order matters: the folder is built before the database that puts its page file
  // there, and is destroyed after it.
  TempFolder folder;
  CEntityDatabase db;
  std::shared_ptr<CMapSettingsBackend> backend;
};

TEST_F(HoleDisplayTest, DefaultStylesDrawMarkersAxesAndStubsOnly) {
  const CRecordingDrawContext datum = Draw(Datum(5, 6));
  EXPECT_EQ(datum.Count(CDrawRecord::Marker), 1u);
  EXPECT_EQ(datum.Count(CDrawRecord::Frustum), 0u);
  const CRecordingDrawContext hole = Draw(Hole());
  EXPECT_EQ(hole.Count(CDrawRecord::Marker), 1u);
  EXPECT_EQ(hole.Count(CDrawRecord::Frustum), 0u);
  ASSERT_EQ(hole.Count(CDrawRecord::Line), 1u);
  for (const CDrawRecord& r : hole.records)
    if (r.kind == CDrawRecord::Line) {
      // The stub reaches 2 beyond the top centre along the axis: 3 + 2 = 5.
      EXPECT_EQ(r.points[1], CVector3f(1, 2, 5));
    }
  const CEntityKey point = Make<CDatumPoint>(CDatumPoint::kTypeNumber, [](CDatumPoint& p) {
    p.Set({0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
  });
  EXPECT_EQ(Draw(point).Count(CDrawRecord::Line), 3u);
  // The origin comes first, then the ends of the x, y and z axes, each 20 long at the starting
  // scale of 1.
  EXPECT_EQ(Points(point), (std::vector<CVector3f>{{0, 0, 0}, {20, 0, 0}, {0, 20, 0}, {0, 0, 20}}));
}

// Style 1 draws outlines and style 2 filled shapes. Without depth the frustum shrinks to a circle
// or a disc, and without a diameter, or under styles 0 and 5, the marker stands alone.
TEST_F(HoleDisplayTest, DrillingStylesChooseBodyDiscOrCircle) {
  struct Case {
    int style;
    double depth, diameter;
    CDrawRecord::Kind shape;  // Marker when nothing more is drawn
  };
  const Case cases[] = {
      {1, 5, 6, CDrawRecord::Frustum}, {2, 5, 6, CDrawRecord::Frustum}, {2, 0, 6, CDrawRecord::Disc},
      {1, 0, 6, CDrawRecord::Circle},  {1, 5, 0, CDrawRecord::Marker},  {2, 0, 0, CDrawRecord::Marker},
      {5, 5, 6, CDrawRecord::Marker},  {0, 5, 6, CDrawRecord::Marker},
  };
  for (const Case& c : cases) {
    SetStyle(u"DrillingDataRenderStyle", c.style);
    const CRecordingDrawContext context = Draw(Datum(c.depth, c.diameter));
    EXPECT_EQ(context.Count(CDrawRecord::Marker), 1u);
    // Adding up the three kinds also catches a second shape drawn on top of the expected one.
    const std::size_t shapes = context.Count(CDrawRecord::Frustum) + context.Count(CDrawRecord::Disc) +
                               context.Count(CDrawRecord::Circle);
    EXPECT_EQ(shapes, c.shape == CDrawRecord::Marker ? 0u : 1u) << c.style << " " << c.depth << " " << c.diameter;
    for (const CDrawRecord& r : context.records) {
      // Rows that expect only the marker have no geometry to compare.
      if (r.kind != c.shape || r.kind == CDrawRecord::Marker) continue;
      if (r.kind == CDrawRecord::Frustum) {
        EXPECT_EQ(r.filled, c.style == 2);
        EXPECT_EQ(r.centres[1], CVector3d(10, 20, -5));
        EXPECT_EQ(r.radii, (std::vector<double>{3.0, 1.5}));
        EXPECT_FLOAT_EQ(r.opacity, 0.45f);
        EXPECT_EQ(r.slices, 20);
        EXPECT_EQ(r.stacks, 10);
      } else {
        EXPECT_EQ(r.centres[0], CVector3d(10, 20, 0));
        // For a disc or circle the second entry of centres holds the axis direction, where for a
        // frustum it holds the bottom centre.
        EXPECT_EQ(r.centres[1], CVector3d(0, 0, 1));
        EXPECT_EQ(r.radii[0], 3.0);
      }
    }
  }
  // Style 0 is still set from the last row, so both ends are reported even though no body is
  // drawn.
  EXPECT_EQ(Points(Datum(5, 6)), (std::vector<CVector3f>{{10, 20, 0}, {10, 20, -5}}));
}

TEST_F(HoleDisplayTest, ConicalBodyNarrowsToItsBottomDiameter) {
  SetStyle(u"HolesRenderStyle", 1);
  const CRecordingDrawContext context = Draw(Hole());
  ASSERT_EQ(context.Count(CDrawRecord::Frustum), 1u);
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Frustum) {
      EXPECT_EQ(r.radii, (std::vector<double>{4.0, 1.0}));
      EXPECT_EQ(r.centres[1], CVector3d(1, 2, -7));
      EXPECT_FALSE(r.filled);
    }
}

// The two sections meet at z = 15, narrowing from diameter 12 to 6. Each gives its own frustum,
// while the stub starts from the first point only, 20 + 2 = 22.
TEST_F(HoleDisplayTest, CompositesDrawEverySectionAndEmptyOnesNothing) {
  SetStyle(u"HolesRenderStyle", 2);
  const CEntityKey stepped = Make<CCompositeHoleData>(CCompositeHoleData::kTypeNumber, [](CCompositeHoleData& h) {
    h.AddSection({0, 0, 20}, {0, 0, 15}, 12, 12);
    h.AddSection({0, 0, 15}, {0, 0, 0}, 6, 6);
  });
  const CRecordingDrawContext context = Draw(stepped);
  EXPECT_EQ(context.Count(CDrawRecord::Frustum), 2u);
  for (const CDrawRecord& r : context.records)
    if (r.kind == CDrawRecord::Line) {
      EXPECT_EQ(r.points[1], CVector3f(0, 0, 22));
    }
  const CEntityKey empty = Make<CCompositeHoleData>(CCompositeHoleData::kTypeNumber, [](CCompositeHoleData&) {});
  // With no section there is not even a marker.
  EXPECT_TRUE(Draw(empty).records.empty());

  CEntityKey collection;
  {
    // The inner block ends the write holder before the collection is opened for display.
    CEntityHolderW<CCompositeHoleDataCollection> c(&db, collection, CollectionType::CompositeHoleData);
    c->Add(stepped);
    c->Add(empty);
  }
  // The stepped hole reports its two ends but not the step at z = 15. The empty one still adds two
  // points, because its first and last points are zero vectors.
  EXPECT_EQ(Points(collection), (std::vector<CVector3f>{{0, 0, 20}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}));
  EXPECT_EQ(Draw(collection).Count(CDrawRecord::Frustum), 2u);
}

TEST_F(HoleDisplayTest, HoleCollectionsReportTopAndBottomAndRefuseOtherMembers) {
  CEntityKey collection;
  const CEntityKey hole = Hole();
  {
    CEntityHolderW<CHoleDataCollection> c(&db, collection, CollectionType::HoleData);
    c->Add(hole);
  }
  EXPECT_EQ(Points(collection), (std::vector<CVector3f>{{1, 2, 3}, {1, 2, -7}}));
  // Selection draws each member under its name.
  CRecordingDrawContext picking;
  picking.selectionMode = true;
  auto evaluator = DisplayEvaluator(&db, collection, DrawType::Smooth, DrawType::Smooth);
  evaluator->Draw(picking, 1.0f, false);
  ASSERT_EQ(picking.Count(CDrawRecord::PushName), 1u);
  // The pushed name is the member's key value, which leads from a picked name back to the entity.
  EXPECT_EQ(picking.records.front().name, hole.Value());

  {
    // Adding a member of another class goes through; the refusal comes later, when the evaluator
    // walks the members.
    CEntityHolderW<CHoleDataCollection> c(&db, collection, true);
    c->Add(Datum(1, 1));
  }
  CRecordingVertexSink sink;
  auto again = DisplayEvaluator(&db, collection, DrawType::Smooth, DrawType::Smooth);
  try {
    again->SpoolVertices(sink);
    // Reached only if spooling returns without throwing.
    ADD_FAILURE() << "a drilling datum in a hole collection was reported";
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), 8026);
  }
}

}  // namespace
