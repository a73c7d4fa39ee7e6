#pragma once
// Toolpaths written vertex by vertex into a test database, and what a test needs to walk them.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Database/DatabaseTestSupport.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/TessellationClasses.h"

namespace toolpath_testing {

// One vertex word of a sub-path: its point, its kind (4 to 7 for arc centres) and the marker of the move
// that ends at it.
struct Vertex {
  CVector3d point;
  int kind = 0;
  int marker = 0;
};

inline Vertex V(double x, double y, double z = 0.0, int marker = 0) { return {{x, y, z}, 0, marker}; }
inline Vertex Centre(double x, double y, double z, int kind) { return {{x, y, z}, kind, 0}; }
inline Vertex Break(double x, double y, double z = 0.0) { return V(x, y, z, 4); }

struct Subpath {
  std::vector<Vertex> vertices;
  // The last vertex refers back to the first point.
  bool closed = false;
};

class ToolpathTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterToolpathClasses();
  }

  CEntityDatabase* Db() { return db.get(); }

  // A toolpath of the type whose sub-paths hold these vertices, each point its own store entry.
  CEntityKey MakeToolpath(const std::vector<Subpath>& subpaths, std::int32_t type = ToolpathType::Mill) {
    MsArray store;
    std::vector<GridC> polylines;
    for (const Subpath& s : subpaths) {
      GridC polyline(25);
      int firstIndex = -1;
      for (std::size_t i = 0; i < s.vertices.size(); ++i) {
        const Vertex& v = s.vertices[i];
        int index;
        if (s.closed && i + 1 == s.vertices.size() && firstIndex >= 0) {
          index = firstIndex;
        } else {
          store.Append(ToVector3f(v.point));
          index = store.Count() - 1;
        }
        if (firstIndex < 0) firstIndex = index;
        polyline.Append(GridVal::Make(index, v.kind, v.marker));
      }
      polyline.closed = s.closed;
      polylines.push_back(std::move(polyline));
    }
    std::vector<CGridCView> views;
    for (const GridC& p : polylines) views.push_back(p.View());
    CEntityKey key;
    CEntityHolderW<CTessToolpath> toolpath(db.get(), key, type);
    SetToolpathGeometry(*toolpath.get(), store.View(), views.data(), static_cast<int>(views.size()), CEntityKey());
    return key;
  }

  EntityList CutIntoFrags(CEntityKey toolpathKey) {
    EntityList keys(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(db.get(), toolpathKey, true);
    CreateFrags(*toolpath.get(), keys, false, false);
    return keys;
  }

  EvaluatorHolder<EvaToolpathFrag> Evaluator(CEntityKey fragKey) {
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    evaluator.Assign(CreateTessEvaluator(db.get(), fragKey, CQuaternion(), 0));
    return evaluator;
  }

  CEntityHolderR<CToolpathFrag> Frag(CEntityKey fragKey) { return CEntityHolderR<CToolpathFrag>(db.get(), fragKey, true); }

  testing_support::TestDatabase db;
};

inline double Distance(const CVector3d& a, const CVector3d& b) {
  const CVector3d d = a - b;
  return std::sqrt(d.Dot(d));
}

}  // namespace toolpath_testing
