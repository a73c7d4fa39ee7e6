#pragma once
// The evaluator of a frag: lengths, positions, nearest points and directions along the frag, each answered
// by one walk of its moves, with the length and profile diameter kept once computed.

#include <cstdint>

#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Tessellation/Evaluators/EvaTessBase.h"

// The display class of a toolpath type's moves; arcs take the class + 1.
int ToolpathDrawClass(std::int32_t sourceType);

class EvaToolpathFrag : public EvaTessBase {
public:
  EvaToolpathFrag(CEntityDatabase* database, const CEntityKey& key, const CQuaternion& rotation, int depth);
  EvaToolpathFrag(CEntityDatabase* database, const CEntityKey& key, int drawType, int transparentDrawType, int depth);
  ~EvaToolpathFrag() override = default;

  const CToolpathFrag& Frag() const { return *frag_; }

  double GetLength() const;
  double GetLengthXY() const;
  double LengthBetween(const CToolpathFragEnd& a, const CToolpathFragEnd& b) const;
  double LengthBetweenXY(const CToolpathFragEnd& a, const CToolpathFragEnd& b) const;
  // The diameter of an area or waterline frag's closed profile (second: the region outline); -1 for others.
  double GetProfileDiameter(bool second);
  double DistanceToEntry(const CVector3d& p) const;

  // Moves the position along the frag by a signed distance; the remainder is left in `distance`.
  CToolpathFragEnd OffsetPosition(const CToolpathFragEnd& from, double* distance) const;
  CToolpathFragEnd FindCrossingFrom(const CToolpathFragEnd& from, const CVector3d& p, double* radius) const;
  CToolpathFragEnd PositionAtFraction(double t);
  CToolpathFragEnd FindNearestPosition(const CVector3d& p, bool xyOnly) const;
  CToolpathFragEnd FindFarthestPosition(const CVector3d& p, bool xyOnly) const;

  CVector3d GetDirectionAt(const CToolpathFragEnd& at, bool skipAtEnd) const;
  CVector3d GetStartDirection() const { return GetDirectionAt(frag_->GetStartEnd(), true); }
  CVector3d GetEndDirection() const { return GetDirectionAt(frag_->GetEndEnd(), false); }

  // Appends the frag's moves in the store's own form and the polyline's compact form.
  void AppendToGeometry(WorkMsArray& points, WorkGridC& polyline) const;

  void DrawGeometry(CGLDrawContext& context, float alpha) override;
  // Drawn as by DrawSelf (colours, or the selection name), flattened to z 0 when asked.
  void DrawWithName(CGLDrawContext& context, float alpha, bool render, bool flatten);
  // Moves between two positions, each tagged with its move's code index (or with `tagBase` + `tagStep` times
  // the code index).
  void EmitEdgesBetween(CVertexSink& sink, const CToolpathFragEnd& from, const CToolpathFragEnd& to, bool flatten,
                        std::int64_t tagBase = 0, std::int64_t tagStep = 1) const;
  void EmitEdges(CVertexSink& sink, bool flatten) const;
  // What a measure of the frag's extent sees: its moves, arcs with their extreme points.
  void SpoolVertices(CVertexSink& sink) override { EmitEdges(sink, false); }

  bool IsFlatKind() const { return flatKind_; }
  double LevelZ() const { return levelZ_; }
  bool IsStorePlanar() const { return storePlanar_; }

private:
  void ReadSourceInfo();
  void DrawFrag(CGLDrawContext& context, int mode, bool flatten);

  const CToolpathFrag* frag_ = nullptr;
  // One cache per flag: the two profile sets have different diameters.
  double profileDiameter_[2] = {-1.0, -1.0};
  mutable double length_ = -1.0;
  double levelZ_ = 0.0;
  bool storePlanar_ = false;
  bool flatKind_ = false;
  bool flattenDrawing_ = false;
};

void RegisterToolpathEvaluators();
