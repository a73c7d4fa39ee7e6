#pragma once
// The cutter as the display draws it: a model built from a collection's tool record (its outline with and
// without the holder, the analytic shape and the boxes of the solids of revolution), drawn as a point, a cross
// or rings at a position; the radius of a cutter at a height; and the wire-frame and shaded tool pictures.

#include <cstdint>
#include <vector>

#include "Database/Lists.h"
#include "Database/ToolpathToolData.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/CutterShape.h"
#include "Tessellation/Drawing/DrawContext.h"

namespace CutterPartDraw {
constexpr int Point = 1;
constexpr int Cross = 3;
// Rings drawn for the shaded, flat, wire-frame and edge-shaded display types.
constexpr bool IsRings(int type) { return type == 11 || type == 13 || type == 14 || type == 17; }
}  // namespace CutterPartDraw

class CutterDisplayModel {
public:
  CutterDisplayModel() = default;
  // Only a record with a tool fills the model; otherwise it stays empty and draws points only.
  explicit CutterDisplayModel(const CToolpathToolData& tool);

  // The four parts (plain outline, with holder, with the second list, the shape's table) at the position, in
  // the tool's rotation; the sink's z offset and rotation are reset afterwards.
  void Draw(CVertexSink& sink, const int partTypes[4], const CVector3d& position) const;
  void DrawPart(CVertexSink& sink, const std::vector<CutterProfileSegment>& profile, int type,
                const CVector3d& position) const;

  bool filled = false;
  double cornerRadius = 0.0, cutterDiameter = 0.0, taperAngle = 0.0, shaftRadius = 0.0, fluteLength = 0.0,
         shankDiameter = 0.0;
  std::int32_t fluteBodyState = 0;
  double bodyLength = 0.0;
  double rotationA = 0.0, rotationB = 0.0, rotationC = 0.0;
  RealList holderDefinition, secondList;
  double thicknessXY = 0.0, thicknessZ = 0.0, holderThickness = 0.0;
  std::int32_t kind = 0;

  std::vector<CutterProfileSegment> plainProfile, holderProfile, shapeProfile, secondProfile;
  CBox3f holderProfileBox, secondProfileBox, plainProfileBox;
  CCutterShape shape, offsetShape;
  int ringCount = 0;
  float crossHalfSize = 0.0f;
};

// The radius at height h above the tip: the corner arc up to the first segment's start, then the first rising
// segment holding h, else the last segment's end radius. The profile must not be empty.
double CutterRadiusAtHeight(const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile, double h);
// The box of the profile's solid of revolution, grown from the origin.
void CutterProfileBox(CBox3f& box, const std::vector<CutterProfileSegment>& profile);
// count + 1 rings from the tip to the top of the profile; a ring of no radius is a vertex.
void DrawCutterRings(CVertexSink& sink, const CCutterShape& shape, const std::vector<CutterProfileSegment>& profile,
                     int count, const CVector3d& position);
// A horizontal circle as four quarter arcs counter-clockwise from +x, each tagged with the colour index.
void DrawCircleAsQuarterArcs(CVertexSink& sink, const CVector3d& centre, double radius, int colour);
