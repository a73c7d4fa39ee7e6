#pragma once
// A mill toolpath through given points, cut into its one frag: the passes the linking tests hand-make.

#include <gtest/gtest.h>

#include <vector>

#include "Database/EntityDatabase.h"
#include "Geometry/GridVal.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace plan_test {

// Closed back to the first point when `closed`.
inline CEntityKey MillFrag(CEntityDatabase& db, const std::vector<CVector3d>& points, bool closed = false) {
  MsArray store;
  GridC polyline(25);
  for (std::size_t i = 0; i < points.size(); ++i) {
    store.Append(ToVector3f(points[i]));
    polyline.Append(GridVal::Make(static_cast<int>(i), 0, 0));
  }
  if (closed) polyline.Append(GridVal::Make(0, 0, 0));
  polyline.closed = closed;
  const CGridCView view = polyline.View();
  CEntityKey key;
  {
    CEntityHolderW<CTessToolpath> toolpath(&db, key, ToolpathType::Mill);
    SetToolpathGeometry(*toolpath.get(), store.View(), &view, 1, CEntityKey());
  }
  EntityList frags(false);
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&db, key, true);
  CreateFrags(*toolpath.get(), frags, false, false);
  EXPECT_EQ(frags.GetCount(), 1);
  return frags.IsEmpty() ? CEntityKey() : frags[0];
}

}  // namespace plan_test
