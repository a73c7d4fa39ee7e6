#pragma once
// The surface trimmer of a machining plan as the bases set it up: its thicknesses, the ball cutter and the
// ceiling from which passes are dropped, the weave of the region it trims within, and the tool comparison with
// the plan whose passes are edited. The trimming itself belongs to the trimming plans.

#include <memory>

#include "Database/EntityKey.h"
#include "Database/Lists.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"
#include "Machining/CutterQueries/ToolBoxFrags.h"
#include "Machining/Toolpaths/ToolpathSurfaceTrim.h"
#include "Machining/Weave/Weave.h"

class EvaMachiningBasePlan;
class CEntityDatabase;

class SurfaceTrimmer : public ToolpathSurfaceTrim {
public:
  void Setup(EvaMachiningBasePlan& plan, const CCutterShape& surfaceCutter, const CCutterShape& defragmentCutter);

  // The trimming itself belongs to the trimming plans: both end the plan with a message naming the call.
  bool TrimsPerLevel() const override { return perLevel; }
  void PrepareLevel(double height, CProgressScope& stage) override;
  std::vector<std::vector<PositionSpan>> TrimPolylines(const CMsArrayView& points,
                                                       const std::vector<CGridCView>& polylines,
                                                       CProgressScope& stage) override;

  EvaMachiningBasePlan* plan = nullptr;
  CEntityDatabase* database = nullptr;
  CEntityKey inputPasses;
  float thicknessZ = 0.0f;
  float surfaceThickness = 0.0f;
  float defragmentThickness = 0.0f;
  float dropMargin = 0.0f;
  CCutterShape ballCutter;
  double ceiling = 0.0;
  CBox3f box;
  bool toolDiffers = false;
  bool holderCollision = false;
  float ceilingF = 0.0f;
  bool perLevel = false;
  CBox3f inputBox;
  CCutterShape surfaceCutter;
  CCutterShape defragmentCutter;
  // The region trimmed within, and for the edit plans the rectangle over their input passes it is filled from.
  CWeave weave;
  std::unique_ptr<EvaToolBoxFrags> inputRegion;
  // The ball radius of the drops, e = 2f - sqrt(f^2 - r^2 / 2) + 0.1 r.
  double ballRadius = 0.0;
};

// The height at which a holder, as the profile-only cutter, rests on the outline of a shaft profile (diameter,
// height pairs, lifted by the body length); 0 without a holder definition or when it touches nothing.
double HolderClearanceHeight(const CCutterShape& holder, const RealList& shaftProfile, double bodyLength,
                             double holderClearance, double thickness, const RealList& holderDefinition);

// The ball radius for the corner radius plus defragment thickness f and the weave resolution r; the square
// root is taken of 0 where f is below r / sqrt(2).
double TrimBallRadius(double f, double resolution);
