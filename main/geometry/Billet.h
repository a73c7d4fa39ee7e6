#pragma once
// The billet as the scene shows it: four walls of the material outside the machining region, the outline, and
// the datum (program zero) given in the billet frame.

#include "geometry/ModelPlacement.h"

struct TSceneBox {
  TVector3f Size, Centre;  // scene frame
};

struct TBilletWalls {
  TSceneBox Left, Right, Top, Bottom;
  TVector3f Outline;
};

// On the billet-definition page the walls show the whole billet; elsewhere they leave the cut model and, unless
// the plans machine the whole billet, its border uncovered.
TBilletWalls ComputeBilletWalls(const TModelPlacement& placement, bool defineBilletPage);

// The box of the cut model as placed, and the border slab under it: the cut model's box enlarged by the
// borders on every side unless the plans machine the whole billet.
TSceneBox CutModelBoundsBox(const TModelPlacement& placement);
TSceneBox CutModelBaseBox(const TModelPlacement& placement);
inline constexpr float kCutModelBaseThickness = 1.0f;

struct TDatumRanges {
  double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0, MinZ = 0, MaxZ = 0;
};
TDatumRanges DatumRanges(const TModelPlacement& placement);
// The datum symbol's scene position for a datum in the billet frame.
TVector3f DatumScenePosition(const TModelPlacement& placement, const TVector3f& datum);

// The cut-plane edit's range: -model height .. -1 (metric) or -0.005 (inch), and the cutting plane's place.
struct TCutPlaneRange {
  double Minimum = -500, Maximum = -1;
};
TCutPlaneRange CutPlaneRange(const TModelPlacement& placement, bool inch);
