// A B-rep box solid loads as six bounded surfaces, one per face, each with the face's loop chained from its
// edges as a curve on the face's surface; the shell and edge references a solid cannot use are refused.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IGESGeometry/EvaIGESTrimmedSurfaces.h"
#include "IGESGeometry/IGESBoundedSurface.h"
#include "IGESGeometry/IGESCompositeCurve.h"
#include "IGESGeometry/IGESCurveonaParametricSurface.h"
#include "IGESGeometry/IGESManifoldSolidBRepObject.h"
#include "IGESLoadFixture.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

using iges_testing::Curve;
using iges_testing::Entity;
using iges_testing::File;

namespace {

// Prints six decimals, so the box's whole coordinates come through exactly.
std::string Number(double value) { return std::to_string(value); }
// A directory entry takes two lines and pointers count from 1: the entity at index 12 is pointer
// 25.
std::string Pointer(int entityIndex) { return std::to_string(2 * entityIndex + 1); }

// Positions in the file's entity list. BoxSolid writes pointers to entities by these numbers, so
// it must append its entities in exactly this order.
constexpr int kFirstEdge = 0, kVertexList = 12, kEdgeList = 13, kFirstPlane = 14, kFirstLoop = 20, kFirstFace = 26,
              kShell = 32, kSolid = 33;

// Each face's four edge uses: edge number (from 1) and whether the use runs with the edge.
struct EdgeUse {
  int edge;
  bool forward;
};
// The uses of a face must join end to end. The third face runs 0 to 1 on edge 1, 1 to 5 on edge
// 10, 5 to 4 against edge 5 and 4 to 0 against edge 9, numbering the corners as in BoxSolid.
const std::vector<std::vector<EdgeUse>> kFaces = {
    {{1, true}, {2, true}, {3, true}, {4, true}},    {{5, true}, {6, true}, {7, true}, {8, true}},
    {{1, true}, {10, true}, {5, false}, {9, false}}, {{2, true}, {11, true}, {6, false}, {10, false}},
    {{3, true}, {12, true}, {7, false}, {11, false}}, {{4, true}, {9, true}, {8, false}, {12, false}}};

// A 10 mm box: twelve edge lines, a vertex list, an edge list, six planes, loops, faces, a shell and the solid.
// `edgeIndex` replaces the first use of the third face's loop; `shellPointer` the solid's shell.
File BoxSolid(int edgeIndex = 1, const std::string& shellPointer = Pointer(kShell)) {
  const double v[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
  // Corner indices from 0; the edge list below adds 1, as list references in the file count from
  // 1. The order of the rows gives the edge numbers used in kFaces.
  const int ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  File file;
  for (const auto& e : ends) {
    std::string line = "110";
    for (int end : {e[0], e[1]})
      for (int k = 0; k < 3; ++k) line += "," + Number(v[end][k]);
    file.entities.push_back(Curve(110, line + ";"));
  }
  std::string vertices = "502,8";
  for (const auto& p : v) vertices += "," + Number(p[0]) + "," + Number(p[1]) + "," + Number(p[2]);
  file.entities.push_back(Curve(502, vertices + ";", 1));
  // An edge is its curve followed by a vertex list and index for either end: the first one reads
  // 1,25,1,25,2.
  std::string edges = "504,12";
  for (int i = 0; i < 12; ++i)
    edges += "," + Pointer(kFirstEdge + i) + "," + Pointer(kVertexList) + "," + std::to_string(ends[i][0] + 1) + "," +
             Pointer(kVertexList) + "," + std::to_string(ends[i][1] + 1);
  file.entities.push_back(Curve(504, edges + ";", 1));
  // Coefficients A, B, C, D of Ax + By + Cz = D, in the order of kFaces: z = 0, z = 10, y = 0, x =
  // 10, y = 10, x = 0. A plane out of order would not contain its face's loop.
  const char* planes[6] = {"0.,0.,1.,0.", "0.,0.,1.,10.", "0.,1.,0.,0.", "1.,0.,0.,10.", "0.,1.,0.,10.", "1.,0.,0.,0."};
  for (const char* plane : planes) file.entities.push_back(Curve(108, std::string("108,") + plane + ",0,0.,0.,0.,0.;"));
  for (std::size_t f = 0; f < kFaces.size(); ++f) {
    std::string loop = "508,4";
    for (std::size_t k = 0; k < 4; ++k) {
      const EdgeUse use = kFaces[f][k];
      // That use is edge 1 in kFaces, so the default argument leaves the box intact. The parameter
      // curve below still follows use.edge, which confines a bad index to the edge list reference.
      const int index = f == 2 && k == 0 ? edgeIndex : use.edge;
      // One parameter-space curve per use: the edge line stands in for it.
      loop += ",0," + Pointer(kEdgeList) + "," + std::to_string(index) + "," + (use.forward ? "1" : "0") + ",1,0," +
              Pointer(kFirstEdge + use.edge - 1);
    }
    file.entities.push_back(Curve(508, loop + ";", 1));
  }
  for (int f = 0; f < 6; ++f)
    file.entities.push_back(Curve(510, "510," + Pointer(kFirstPlane + f) + ",1,1," + Pointer(kFirstLoop + f) + ";", 1));
  std::string shell = "514,6";
  for (int f = 0; f < 6; ++f) shell += "," + Pointer(kFirstFace + f) + ",1";
  file.entities.push_back(Curve(514, shell + ";", 1));
  // The shell is used in its own direction and there are no void shells.
  file.entities.push_back(Curve(186, "186," + shellPointer + ",1,0;"));
  return file;
}

class IGESBRepTest : public iges_testing::IGESLoadTest {
protected:
  std::vector<CEntityKey> Built(CEntityKey solid) {
    // The solid is held just for this call, so its keys are returned as a copy.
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
    // The file has no bounded surface entity; the loader makes these from the faces.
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
      // The loop refers to the file's own edge lines by key, not to copies of them.
      EXPECT_EQ(model->curves[k], keys[static_cast<std::size_t>(kFirstEdge + use.edge - 1)]);
      // A reversed use keeps the shared line and carries its direction as a sense of -1, so
      // neighbouring faces can run along one edge in opposite directions.
      EXPECT_EQ(model->senses[k], use.forward ? 1.0 : -1.0);
      EXPECT_EQ(parameter->senses[k], use.forward ? 1.0 : -1.0);
    }
    // The face evaluates as a bounded surface of one loop.
    const auto surface = EvaluateAs<EvaIGESBoundedSurface>(built[f]);
    ASSERT_TRUE(surface);
    // The face's sole outer loop is counted here too, hence 1 and not 0.
    EXPECT_EQ(surface->InteriorBoundaryCount(), 1);
    EXPECT_FALSE(surface->BoundaryFailed());
  }
}

TEST_F(IGESBRepTest, EdgeUseOutsideItsEdgeListLeavesOutOnlyItsFace) {
  // 0 and 13 lie just outside the valid range 1 to 12, and -1 tries a negative index.
  for (const int index : {0, 13, -1}) {
    SCOPED_TRACE(index);
    const auto keys = Load(BoxSolid(index));
    ASSERT_TRUE(WasLoaded(keys[kSolid]));
    const auto built = Built(keys[kSolid]);
    EXPECT_EQ(built.size(), 5u);
    // The message names the third loop, pointer 2 * 20 + 5 = 45, the bad index, the list's size 12
    // and the third face, pointer 57.
    EXPECT_TRUE(Logged(FormatResourceString(62021, 2 * kFirstLoop + 5, index, 12, 2 * (kFirstFace + 2) + 1).ToUtf8()));
  }
}

TEST_F(IGESBRepTest, SolidWithoutAShellStopsTheLoad) {
  struct Case {
    std::string shellPointer;
    int message;
  };
  // In turn a solid that names itself as its shell, a face where a shell belongs, and a null
  // pointer. The first has a message of its own; the other two share one.
  for (const Case& c : {Case{Pointer(kSolid), 5104}, Case{Pointer(kFirstFace), 5201}, Case{"0", 5201}}) {
    SCOPED_TRACE(c.shellPointer);
    Load(BoxSolid(1, c.shellPointer), false);
    EXPECT_TRUE(Logged(FormatResourceString(c.message, 2 * kSolid + 1).ToUtf8()));
  }
}

TEST_F(IGESBRepTest, TopologyCountsAreCheckedBeforeSizing) {
  // The counts are negative or far larger than the data behind them, so sizing an array from one
  // before checking it would fail or ask for gigabytes. The last two records hide the bad count
  // one level down: a face's loops and an edge use's parameter curves.
  for (const char* record : {"508,-1;", "508,2147483647,0,1,1,1,0;", "514,-3;", "504,2147483647,1,1,1,1,1;",
                             "502,-1;", "510,1,-1,1;", "508,1,0,1,1,1,-2;"}) {
    SCOPED_TRACE(record);
    File file;
    // std::stoi stops at the first comma, which yields the entity type. The plain line after the
    // bad record shows that refusing one entity does not stop the rest from loading.
    file.entities = {Curve(std::stoi(record), record, 1), Curve(110, "110,0.,0.,0.,1.,0.,0.;")};
    const auto keys = Load(file);
    EXPECT_FALSE(WasLoaded(keys[0]));
    EXPECT_TRUE(WasLoaded(keys[1]));
  }
}

}  // namespace
