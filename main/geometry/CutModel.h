#pragma once
// The cut model: the oriented loaded model rasterised into the model height grid, the box of the cells that
// stand above the cut plane, and the display mesh with the orientation baked into its vertices and the cut
// model's XY centre at its origin.

#include "geometry/HeightGrid.h"
#include "geometry/MeshTools.h"
#include "geometry/ModelPlacement.h"

// The loaded model's triangles in the grid frame (box X 0 .. size X, Y 0 .. size Y, Z -size Z .. 0).
TAffineVectorList GridFrameTriangles(const TFreeForm& loaded, const TModelPlacement& placement);

// Rebuilds the grid at the requested spacing from the cut plane up and rasterises the model into it.
void RebuildModelGrid(THeightGrid& grid, const TFreeForm& loaded, const TModelPlacement& placement,
                      double requestedAccuracy, bool accurate);

// The whole chain run when the cut-plane page is left: grid, cut-model box and sizes, display mesh, and the
// sizes stored as the 100 % reference.
void BuildCutModel(const TFreeForm& loaded, double requestedAccuracy, bool accurate, TModelPlacement& placement,
                   THeightGrid& grid, TFreeForm& display);
