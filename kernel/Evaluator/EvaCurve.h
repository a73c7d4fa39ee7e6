#pragma once
// The base of every curve evaluator: a parameter range and the curve's operations, plus the sampling
// services the tessellation and surface code build on.

#include <cstdint>
#include <vector>

#include "Evaluator/EvaGeometryBase.h"
#include "Evaluator/ParameterRange.h"
#include "Geometry/Interval.h"

class EvaCurve : public EvaGeometryBase {
public:
  EvaCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
           int reserved, const CEntityKey& parentKey);

  // Ascending parameters where the curve's pieces meet, the range ends first and last; returns the count.
  virtual int GetBreakPoints(std::vector<double>& breaks) = 0;
  // A straight curve gives its start and unit direction in model coordinates.
  virtual bool GetLine(CVector3d& origin, CVector3d& direction);
  // In the definition space with the own transformation chain applied.
  virtual CVector3d PointAt(double t) = 0;
  // The first derivative, transformed as a direction; `n` is passed through by callers and not used.
  virtual CVector3d DerivativeAt(double t, int n) = 0;
  // The parameter of a point on the curve; the range start unless the curve knows better.
  virtual double ParameterOf(const CVector3d& p);
  virtual bool IsClosed();

  CInterval& ParameterRange() { return range_; }
  const CInterval& ParameterRange() const { return range_; }

  // Appends 20 segments per span as a closed polygon: points and their vertex words (point index in bits
  // 0-23), the last word repeating the first. Definition-space points.
  void SamplePolyline(std::vector<CVector3f>& points, std::vector<std::uint32_t>& words);
  // The extent of the curve in definition space, from twelve samples per span.
  bool SampleBox(CInterval& x, CInterval& y, CInterval& z);
  // Whether the curve between t0 and t1 bulges more than the tolerance from the chord a-b (model
  // coordinates); tOut and pOut hold the last tested parameter and point.
  bool ChordDeviates(double t0, double t1, const CVector3f& a, const CVector3f& b, double toleranceSquared,
                     double& tOut, CVector3f& pOut);

protected:
  // Lo above hi until the concrete evaluator sets the real range.
  CInterval range_ = kUnsetParameterRange;
};
