// The net's display evaluator: its lines in the (u, v) plane in the parameter-plane view, nothing elsewhere.

#include <gtest/gtest.h>

#include <memory>

#include "ClosedFormSurfaces.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "NetFixtures.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Evaluators/EvaTessSimpleNet.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/TessellationClasses.h"

using namespace surface_testing;

TEST(SimpleNetDrawing, OnlyTheParameterPlaneViewDrawsTheLines) {
  RegisterTessellationEntityClasses();
  RegisterTessCurveEvaluators();
  LoggedDatabase db;
  HandNet layout = FullNet({0, 0.5, 1}, {0, 2});
  const CEntityKey key = MakeHandNet(db.get(), layout);
  struct Case {
    int drawType;
    std::size_t lines;
  };
  // Three constant-u lines of one segment each, two constant-v lines of two.
  for (const Case& c : {Case{8, 7}, Case{4, 0}, Case{1, 0}}) {
    std::unique_ptr<EvaBase> evaluator(CreateDisplayEvaluator(db.get(), key, c.drawType, c.drawType, 0));
    auto* net = dynamic_cast<EvaTessSimpleNet*>(evaluator.get());
    ASSERT_NE(net, nullptr);
    CRecordingDrawContext context;
    net->DrawGeometry(context, 1.0f);
    EXPECT_EQ(context.Count(CDrawRecord::Line), c.lines) << c.drawType;
    if (c.lines == 0) continue;
    EXPECT_EQ(context.Count(CDrawRecord::End), 5u);
    for (const CDrawRecord& r : context.records)
      for (const CVector3f& p : r.points) {
        EXPECT_EQ(p.z, 0.0f);
        EXPECT_LE(p.y, 2.0f);
      }
    CRecordingVertexSink sink;
    net->SpoolVertices(sink);
    // A continued edge sends only its end: 3 x 2 for the constant-u lines, 2 x 3 for the constant-v lines.
    EXPECT_EQ(sink.vertices.size(), 12u);
  }
}
