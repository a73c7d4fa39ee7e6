#pragma once
// The base of every surface evaluator: parameter ranges, the snapping that keeps evaluations off break points
// and collapsed spans, model-space derivatives and normals, the tessellator's chord tests and the
// cylinder/cone recognition.

#include <vector>

#include "Evaluator/CylinderConeRecognition.h"
#include "Evaluator/EvaGeometryBase.h"
#include "Evaluator/ParameterRange.h"
#include "Evaluator/ParameterSnaps.h"
#include "Geometry/Interval.h"

class EvaSurface : public EvaGeometryBase {
public:
  EvaSurface(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
             int reserved, const CEntityKey& parentKey);

  virtual int GetUBreakPoints(std::vector<double>& breaks) = 0;
  virtual int GetVBreakPoints(std::vector<double>& breaks) = 0;
  virtual CVector2d MidParameter(const CVector2d& a, const CVector2d& b);
  virtual CVector2d CentroidParameter(const CVector2d& a, const CVector2d& b, const CVector2d& c);
  // One of CylinderConeKind's values; sampled from the surface unless the evaluator knows its axis.
  virtual int RecogniseCylinderOrCone(const CCylinderConeQuery& query, CCylinderConeResult& result);
  // In the geometry's own frame (own transformation applied, not the model placement).
  virtual CVector3d DerivativeU(double u, double v) = 0;
  virtual CVector3d DerivativeV(double u, double v) = 0;
  virtual CVector3d Evaluate(double u, double v) = 0;

  // Each range must have lo below hi ("Bad input data." otherwise); u is stored before v is checked.
  void SetParameterRanges(const CInterval& u, const CInterval& v);
  void SetURange(const CInterval& u);
  const CInterval& URange() const { return uRange_; }
  const CInterval& VRange() const { return vRange_; }

  // Model space.
  CVector3d PointAt(double u, double v);
  // Zero where the parameters cannot be moved off a collapsed span.
  CVector3d ModelDerivativeU(double u, double v);
  CVector3d ModelDerivativeV(double u, double v);
  // The unit normal in the geometry's own frame; zero where the parameters cannot be moved.
  CVector3d NormalAt(double u, double v);

  // Call once the ranges and geometry are complete to have evaluations kept off breaks and collapsed spans.
  void FindCollapsedSpans();
  bool AvoidSingularParameters(double& u, double& v) const;
  const CSurfaceSnaps& Snaps() const { return snaps_; }

  // The tessellator's refinement tests between parameter points a and b, chord P0-P1 in model space.
  bool ChordDeviates(const CVector2d& a, const CVector2d& b, const CVector3f& P0, const CVector3f& P1, double t,
                     double boundSquared, CVector2d& outUV, CVector3f& outPoint);
  bool ChordMidDeviates(const CVector2d& a, const CVector2d& b, const CVector3f& P0, const CVector3f& P1,
                        double bound, CVector2d& outUV, CVector3f& outPoint);

protected:
  CInterval uRange_ = kUnsetParameterRange;
  CInterval vRange_ = kUnsetParameterRange;
  CSurfaceSnaps snaps_;

private:
  CVector3f ModelPointBetween(const CVector2d& a, const CVector2d& b, double t, CVector2d& outUV);
};
