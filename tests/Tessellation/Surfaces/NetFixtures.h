#pragma once
// Nets written by hand into a database: every grid node of the given u and v values, with constant-u lines
// at the chosen u values and constant-v lines at the chosen v values, each through all its nodes.

#include <vector>

#include "Evaluator/EvaSurface.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessSimpleNet.h"

namespace surface_testing {

struct HandNet {
  std::vector<double> u, v;            // grid values
  std::vector<double> uLines, vLines;  // the line values (each one of the grid values)
  bool flagged = false;
};

inline CEntityKey MakeHandNet(CEntityDatabase* database, const HandNet& layout, EvaSurface* surface = nullptr) {
  MsArray store;
  std::vector<CVector2d> uv;
  const int nU = static_cast<int>(layout.u.size()), nV = static_cast<int>(layout.v.size());
  for (double u : layout.u)
    for (double v : layout.v) {
      store.Append(surface ? ToVector3f(surface->PointAt(u, v)) : CVector3f(static_cast<float>(u), static_cast<float>(v), 0));
      uv.push_back({u, v});
    }
  auto index = [&](const std::vector<double>& values, double x) {
    for (std::size_t i = 0; i < values.size(); ++i)
      if (values[i] == x) return static_cast<int>(i);
    return -1;
  };
  std::vector<CBoxedVertexList> uLines, vLines;
  for (double x : layout.uLines) {
    CBoxedVertexList line;
    line.tag = CTessSimpleNet::kConstantUTag;
    const int i = index(layout.u, x);
    for (int j = 0; j < nV; ++j) line.words.push_back(static_cast<CGridVal>(i * nV + j) | 0x1000000);
    uLines.push_back(line);
  }
  for (double y : layout.vLines) {
    CBoxedVertexList line;
    line.tag = CTessSimpleNet::kConstantVTag;
    const int j = index(layout.v, y);
    for (int i = 0; i < nU; ++i) line.words.push_back(static_cast<CGridVal>(i * nV + j) | 0x1000000);
    vLines.push_back(line);
  }
  CEntityKey key;
  CEntityHolderW<CTessSimpleNet> net(database, key, CTessSimpleNet::kTypeNumber);
  net->Assign(store.View(), uv.data(), uv.size(), uLines.data(), uLines.size(), vLines.data(), vLines.size(),
              CEntityKey(), layout.flagged);
  return key;
}

// A net whose lines run at every grid value.
inline HandNet FullNet(std::vector<double> u, std::vector<double> v) {
  HandNet net;
  net.u = net.uLines = std::move(u);
  net.v = net.vLines = std::move(v);
  return net;
}

}  // namespace surface_testing
