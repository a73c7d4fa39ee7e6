// A B-rep box solid loads as six bounded surfaces, one per face, each with the face's loop chained from its
// edges as a curve on the face's surface; the shell and edge references a solid cannot use are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Formats/IGES/Evaluators/EvaIGESTrimmedSurfaces.h"
#include "Formats/IGES/Entities/Surfaces/IGESBoundedSurface.h"
#include "Formats/IGES/Entities/Curves/IGESCompositeCurve.h"
#include "Formats/IGES/Entities/Surfaces/IGESCurveonaParametricSurface.h"
#include "Formats/IGES/Entities/Solids/IGESManifoldSolidBRepObject.h"
#include "IGESBRepBox.h"
#include "IGESLoadFixture.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Runtime/Ids.h"

using namespace iges_testing::brep_box;
using iges_testing::Curve;
using iges_testing::File;

namespace {

class IGESBRepTest : public iges_testing::IGESLoadTest {
protected:
  std::vector<CEntityKey> Built(CEntityKey solid) {
    const CTypedDtbObjectPtrR<IGESManifoldSolidBRepObject> held(db.get(), solid, true);
    return {held->builtSurfaces.begin(), held->builtSurfaces.end()};
  }
};

TEST_F(IGESBRepTest, BoxSolidLoadsAsSixBoundedSurfaces) {
  const auto keys = Load(BoxSolid());
  ASSERT_TRUE(WasLoaded(keys[kSolid]));
  const auto built = Built(keys[kSolid]);
  ASSERT_EQ(built.size(), 6u);
  for (std::size_t f = 0; f < 6; ++f) {
    SCOPED_TRACE(f);
    EXPECT_TRUE(WasLoaded(built[f]));
    const CTypedDtbObjectPtrR<IGESBoundedSurface> bounded(db.get(), built[f], true);
    EXPECT_EQ(bounded->boundedType, 1);
    EXPECT_EQ(bounded->surface, keys[kFirstPlane + f]);
    EXPECT_FALSE(bounded->IsReadFromFile());
    ASSERT_EQ(bounded->boundaries.size(), 1u);
    const CTypedDtbObjectPtrR<IGESCurveonaParametricSurface> loop(db.get(), bounded->boundaries[0], true);
    EXPECT_EQ(loop->preference, 0);
    EXPECT_EQ(loop->surface, keys[kFirstPlane + f]);
    const CTypedDtbObjectPtrR<IGESCompositeCurve> model(db.get(), loop->modelCurve, true);
    const CTypedDtbObjectPtrR<IGESCompositeCurve> parameter(db.get(), loop->parameterCurve, true);
    ASSERT_EQ(model->curves.size(), 4u);
    ASSERT_EQ(parameter->curves.size(), 4u);
    for (std::size_t k = 0; k < 4; ++k) {
      const EdgeUse use = kFaces[f][k];
      EXPECT_EQ(model->curves[k], keys[static_cast<std::size_t>(kFirstEdge + use.edge - 1)]);
      EXPECT_EQ(model->senses[k], use.forward ? 1.0 : -1.0);
      EXPECT_EQ(parameter->senses[k], use.forward ? 1.0 : -1.0);
    }
    // The face evaluates as a bounded surface of one loop.
    const auto surface = EvaluateAs<EvaIGESBoundedSurface>(built[f]);
    ASSERT_TRUE(surface);
    EXPECT_EQ(surface->InteriorBoundaryCount(), 1);
    EXPECT_FALSE(surface->BoundaryFailed());
    // Its loop is built the right way round: the new triangulation never turns it inside out.
    EXPECT_FALSE(surface->RefinesAsBoundedSurface());
  }
}

TEST_F(IGESBRepTest, EdgeUseOutsideItsEdgeListLeavesOutOnlyItsFace) {
  for (const int index : {0, 13, -1}) {
    SCOPED_TRACE(index);
    const auto keys = Load(BoxSolid(index));
    ASSERT_TRUE(WasLoaded(keys[kSolid]));
    const auto built = Built(keys[kSolid]);
    EXPECT_EQ(built.size(), 5u);
    EXPECT_TRUE(
        Logged(FormatResourceString(MessageId::EdgeOutOfRange, 2 * kFirstLoop + 5, index, 12, 2 * (kFirstFace + 2) + 1)
                   .ToUtf8()));
  }
}

// A shell, face or loop whose pointer names an entity of another type (a damaged file, found by the fuzz
// target) leaves out only the face it belongs to, with a warning naming the record; it once ended the load
// with a failed typed access.
TEST_F(IGESBRepTest, TopologyPointerToAnotherTypeLeavesOutOnlyItsFace) {
  const struct {
    const char* name;
    int entity;
    std::string from, to;
    int record, found, needed;
  } cases[] = {
      {"shell's face is a plane", kShell, "," + Pointer(kFirstFace + 2) + ",1", "," + Pointer(kFirstPlane) + ",1",
       2 * kShell + 1, 108, 510},
      {"face's loop is a plane", kFirstFace + 2, Pointer(kFirstLoop + 2) + ";", Pointer(kFirstPlane) + ";",
       2 * (kFirstFace + 2) + 1, 108, 508},
      {"loop's edge list is the vertex list", kFirstLoop + 2, ",0," + Pointer(kEdgeList) + ",",
       ",0," + Pointer(kVertexList) + ",", 2 * (kFirstLoop + 2) + 1, 502, 504},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    File file = BoxSolid();
    std::string& parameters = file.entities[static_cast<std::size_t>(c.entity)].parameters;
    const std::size_t at = parameters.find(c.from);
    ASSERT_NE(at, std::string::npos);
    parameters.replace(at, c.from.size(), c.to);
    const auto keys = Load(file);
    ASSERT_TRUE(WasLoaded(keys[kSolid]));
    EXPECT_EQ(Built(keys[kSolid]).size(), 5u);
    EXPECT_TRUE(Logged(FormatResourceString(MessageId::TopologyOfAnotherType, c.record, c.found, c.needed).ToUtf8()));
  }
}

// A loop whose record is refused part way through an edge use fails to read but stays in the database with
// its edge uses half read (found by the fuzz target: the solid read past the end of its curve lists). Its face
// is left out with a warning; the other five are built.
TEST_F(IGESBRepTest, LoopReadOnlyInPartLeavesOutOnlyItsFace) {
  File file = BoxSolid();
  std::string& loop = file.entities[kFirstLoop + 2].parameters;
  // The second edge use claims more parameter-space curves than its record could hold.
  std::size_t at = 0;
  for (int comma = 0; comma < 13; ++comma) at = loop.find(',', at) + 1;
  loop.replace(at, loop.find(',', at) - at, "99999999");
  const auto keys = Load(file);
  ASSERT_TRUE(WasLoaded(keys[kSolid]));
  EXPECT_EQ(Built(keys[kSolid]).size(), 5u);
  EXPECT_TRUE(Logged(
      FormatResourceString(MessageId::LoopNotReadWhole, 2 * (kFirstLoop + 2) + 1, 2 * (kFirstFace + 2) + 1).ToUtf8()));
}

TEST_F(IGESBRepTest, SolidWithoutAShellStopsTheLoad) {
  struct Case {
    std::string shellPointer;
    int message;
  };
  for (const Case& c : {Case{Pointer(kSolid), 5104}, Case{Pointer(kFirstFace), 5201}, Case{"0", 5201}}) {
    SCOPED_TRACE(c.shellPointer);
    Load(BoxSolid(1, c.shellPointer), false);
    EXPECT_TRUE(Logged(FormatResourceString(c.message, 2 * kSolid + 1).ToUtf8()));
  }
}

TEST_F(IGESBRepTest, TopologyCountsAreCheckedBeforeSizing) {
  for (const char* record : {"508,-1;", "508,2147483647,0,1,1,1,0;", "514,-3;", "504,2147483647,1,1,1,1,1;",
                             "502,-1;", "510,1,-1,1;", "508,1,0,1,1,1,-2;"}) {
    SCOPED_TRACE(record);
    File file;
    file.entities = {Curve(std::stoi(record), record, 1), Curve(110, "110,0.,0.,0.,1.,0.,0.;")};
    const auto keys = Load(file);
    EXPECT_FALSE(WasLoaded(keys[0]));
    EXPECT_TRUE(WasLoaded(keys[1]));
  }
}

}  // namespace
