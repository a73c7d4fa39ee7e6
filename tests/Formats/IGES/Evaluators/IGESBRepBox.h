#pragma once
// The IGES B-rep box solid of the B-rep and tessellation tests: a 10 mm box as twelve edge lines, a vertex list,
// an edge list, six planes, six loops, six faces, a shell and the manifold solid.

#include <string>
#include <vector>

#include "tests/Formats/IGES/IGESWriter.h"

namespace iges_testing::brep_box {

inline Entity Piece(int type, const std::string& parameters, int form = 0) {
  Entity entity{{}, parameters};
  entity.directory.type = type;
  entity.directory.form = form;
  return entity;
}

inline std::string Number(double value) { return std::to_string(value); }
inline std::string Pointer(int entityIndex) { return std::to_string(2 * entityIndex + 1); }

constexpr int kFirstEdge = 0, kVertexList = 12, kEdgeList = 13, kFirstPlane = 14, kFirstLoop = 20, kFirstFace = 26,
              kShell = 32, kSolid = 33;

// Each face's four edge uses: edge number (from 1) and whether the use runs with the edge.
struct EdgeUse {
  int edge;
  bool forward;
};
inline const std::vector<std::vector<EdgeUse>> kFaces = {
    {{1, true}, {2, true}, {3, true}, {4, true}},    {{5, true}, {6, true}, {7, true}, {8, true}},
    {{1, true}, {10, true}, {5, false}, {9, false}}, {{2, true}, {11, true}, {6, false}, {10, false}},
    {{3, true}, {12, true}, {7, false}, {11, false}}, {{4, true}, {9, true}, {8, false}, {12, false}}};

// A 10 mm box: twelve edge lines, a vertex list, an edge list, six planes, loops, faces, a shell and the solid.
// `edgeIndex` replaces the first use of the third face's loop; `shellPointer` the solid's shell.
inline File BoxSolid(int edgeIndex = 1, const std::string& shellPointer = Pointer(kShell)) {
  const double v[8][3] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}, {0, 0, 10}, {10, 0, 10}, {10, 10, 10}, {0, 10, 10}};
  const int ends[12][2] = {{0, 1}, {1, 2}, {2, 3}, {3, 0}, {4, 5}, {5, 6}, {6, 7}, {7, 4}, {0, 4}, {1, 5}, {2, 6}, {3, 7}};
  File file;
  for (const auto& e : ends) {
    std::string line = "110";
    for (int end : {e[0], e[1]})
      for (int k = 0; k < 3; ++k) line += "," + Number(v[end][k]);
    file.entities.push_back(Piece(110, line + ";"));
  }
  std::string vertices = "502,8";
  for (const auto& p : v) vertices += "," + Number(p[0]) + "," + Number(p[1]) + "," + Number(p[2]);
  file.entities.push_back(Piece(502, vertices + ";", 1));
  std::string edges = "504,12";
  for (int i = 0; i < 12; ++i)
    edges += "," + Pointer(kFirstEdge + i) + "," + Pointer(kVertexList) + "," + std::to_string(ends[i][0] + 1) + "," +
             Pointer(kVertexList) + "," + std::to_string(ends[i][1] + 1);
  file.entities.push_back(Piece(504, edges + ";", 1));
  const char* planes[6] = {"0.,0.,1.,0.", "0.,0.,1.,10.", "0.,1.,0.,0.", "1.,0.,0.,10.", "0.,1.,0.,10.", "1.,0.,0.,0."};
  for (const char* plane : planes) file.entities.push_back(Piece(108, std::string("108,") + plane + ",0,0.,0.,0.,0.;"));
  for (std::size_t f = 0; f < kFaces.size(); ++f) {
    std::string loop = "508,4";
    for (std::size_t k = 0; k < 4; ++k) {
      const EdgeUse use = kFaces[f][k];
      const int index = f == 2 && k == 0 ? edgeIndex : use.edge;
      // One parameter-space curve per use: the edge line stands in for it.
      loop += ",0," + Pointer(kEdgeList) + "," + std::to_string(index) + "," + (use.forward ? "1" : "0") + ",1,0," +
              Pointer(kFirstEdge + use.edge - 1);
    }
    file.entities.push_back(Piece(508, loop + ";", 1));
  }
  for (int f = 0; f < 6; ++f)
    file.entities.push_back(Piece(510, "510," + Pointer(kFirstPlane + f) + ",1,1," + Pointer(kFirstLoop + f) + ";", 1));
  std::string shell = "514,6";
  for (int f = 0; f < 6; ++f) shell += "," + Pointer(kFirstFace + f) + ",1";
  file.entities.push_back(Piece(514, shell + ";", 1));
  file.entities.push_back(Piece(186, "186," + shellPointer + ",1,0;"));
  return file;
}

}  // namespace iges_testing::brep_box
