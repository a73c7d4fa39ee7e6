#pragma once
// What the surface benchmarks share: the net and untrimmed grid tessellation of one surface at one chordal
// tolerance, and the number of triangles it made.
#include "Database/EntityDatabase.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessGridSurface.h"
#include "Tessellation/Evaluators/CurveTessellation.h"
#include "Tessellation/Surfaces/SurfaceTessellation.h"
#include "Tessellation/Surfaces/TessNet.h"

struct BenchSurfaceTessellation {
  explicit BenchSurfaceTessellation(double tolerance) {
    tolerances.Set(tolerance, -1, 0, 0.5, 0.5, -1, 0.3, 0.4, -1, -1);
    net.minParameterStep = 1e-7;
    net.maxNodesPerPatch = 100000;
    grid.tolerance = tolerance;
    grid.maxInsertions = 100000;
  }

  // The untrimmed tessellation's key; the net's goes to `netKey`.
  CEntityKey Tessellate(CEntityDatabase* database, EvaSurface& surface, CEntityKey& netKey) const {
    netKey = CreateSimpleNet(database, surface, tolerances, net);
    return CreateUntrimmedSurfaceTessellation(database, surface, netKey, grid);
  }

  static long Triangles(CEntityDatabase* database, CEntityKey tessellation) {
    CTypedDtbObjectPtrR<CTessUntrimmedSurface> s(database, tessellation, true);
    long triangles = 0;
    for (const CTessGridPatch& patch : s->patches) triangles += 2L * (patch.nu - 1) * (patch.nv - 1);
    return triangles;
  }

  CTessTolerances tolerances;
  CSimpleNetSettings net;
  CTrimSurfaceSettings grid;
};
