// The curve file read by Open CASCADE's IGES reader beside ours: the same entities per type, and every curve
// the kernel evaluates lies on the curve Open CASCADE transfers from the same entity.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "support/PeerAbsent.h"
#include "Database/DatabaseTestSupport.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/GeometryEvaluatorFactory.h"
#include "Formats/IGES/IGESFile.h"
#include "Formats/IGES/IGESLoad.h"
#include "IGESCurveFile.h"
#include "Formats/IGES/Evaluators/IGESGeometryClasses.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/ThreadDatabase.h"

#ifdef MILLROOK_HAVE_OCCT
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <IGESControl_Reader.hxx>
#include <IGESData_IGESEntity.hxx>
#include <IGESData_IGESModel.hxx>
#include <Interface_Static.hxx>
#include <TopoDS_Shape.hxx>
#endif

namespace {

using testing_support::TestDatabase;

TEST(IGESPeerCurvesTest, OpenCascadeReadsTheSameEntitiesAndCurves) {
#ifndef MILLROOK_HAVE_OCCT
  MILLROOK_PEER_ABSENT("Open CASCADE");
#else
  RegisterIGESGeometryClasses();
  for (const int unitFlag : {2, 1}) {
    SCOPED_TRACE(unitFlag == 2 ? "millimetres" : "inches");
    TestDatabase db;
    CThreadDatabaseScope scope(db.get());
    CProgressScope progress = CProgressScope::ConstructSilent();
    const iges_testing::File file = iges_testing::CurveFile(unitFlag);
    const double scale = unitFlag == 1 ? 25.4 : 1.0;
    // The kernel keeps the units scale in single precision; Open CASCADE scales by 25.4 exactly.
    const double floatScaleMend = unitFlag == 1 ? 25.4 / static_cast<double>(25.4f) : 1.0;
    const std::string path = db.folder.Write("peer.igs", file.Text()).string();

    CIGESFile reader(CString::FromUtf8(path));
    ASSERT_TRUE(reader.IsIGESFile());
    EntityList keys(false);
    ASSERT_TRUE(LoadIGESFile(reader, *db, keys, progress));

    IGESControl_Reader peer;
    Interface_Static::SetCVal("xstep.cascade.unit", "MM");
    ASSERT_EQ(peer.ReadFile(path.c_str()), IFSelect_RetDone);
    const Handle(IGESData_IGESModel) model = peer.IGESModel();
    ASSERT_EQ(model->NbEntities(), static_cast<int>(file.entities.size()));

    std::map<int, int> oursPerType, peerPerType;
    for (int i = 1; i <= model->NbEntities(); ++i) {
      ++peerPerType[model->Entity(i)->TypeNumber()];
      const CEntityKey key = reader.KeyOfPointer(2 * i - 1);
      ASSERT_FALSE(key.IsNull()) << i;
      const int type = db->GetEntityTypeNumber(key);
      ++oursPerType[type == 0 ? file.entities[static_cast<std::size_t>(i) - 1].directory.type : type];
    }
    EXPECT_EQ(oursPerType, peerPerType);

    // Every curve the kernel evaluates, by directory number, except the offset curve (no evaluator) and where
    // Open CASCADE reads otherwise: it transfers the parabola 2x^2 - y = 0 as y = -4x^2 (off its own end point
    // (1, 2)), refuses a composite whose pieces do not meet (the kernel chains them), and applies only the
    // first matrix of the line's chain of two.
    for (const int number : {1, 3, 5, 7, 11, 13, 15}) {
      SCOPED_TRACE(number);
      EvaluatorHolder<EvaSurface> noSurface;
      std::unique_ptr<EvaBase> evaluator(
          CreateGeometryEvaluator(db.get(), reader.KeyOfPointer(number), CEntityKey(), 0, 0, noSurface, -1, CEntityKey()));
      auto* curve = dynamic_cast<EvaCurve*>(evaluator.get());
      ASSERT_NE(curve, nullptr);
      peer.ClearShapes();
      ASSERT_TRUE(peer.TransferEntity(model->Entity((number + 1) / 2)));
      const TopoDS_Shape shape = peer.OneShape();
      ASSERT_FALSE(shape.IsNull());
      const CInterval range = curve->ParameterRange();
      double worst = 0.0;
      for (int i = 0; i <= 100; ++i) {
        const double t = range.lo + (range.hi - range.lo) * i / 100.0;
        const CVector3d p = curve->ToModelCoordinates(curve->PointAt(t)) * floatScaleMend;
        BRepExtrema_DistShapeShape distance(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x, p.y, p.z)).Vertex(), shape);
        ASSERT_TRUE(distance.IsDone());
        worst = std::max(worst, distance.Value());
      }
      EXPECT_LE(worst, 1e-9 * scale);
    }
  }
#endif
}

}  // namespace
