#pragma once
// A conic arc (IGES type 104) in standard position: A x^2 + B xy + C y^2 + D x + E y + F = 0 at height ZT.

#include "Formats/IGES/Entities/IGESCurveEntity.h"

// The kind of a conic from its invariants; exact comparisons, as the evaluator repeats them.
struct ConicClass {
  int form;  // 1 ellipse, 2 hyperbola, 3 parabola
  bool degenerate;
  double q1, q2, q3;
};
ConicClass ClassifyConic(double a, double b, double c, double d, double e, double f);

class IGESConicArc : public IGESCurveEntity {
public:
  IGESConicArc() : IGESCurveEntity(104) {}

  bool ReadParameters(CIGESRecordPtr& cursor, EntityList& created) override;
  // Sets the form of a sound conic to its class and warns of end points off the conic.
  void CheckConic();

  double a = 0, b = 0, c = 0, d = 0, e = 0, f = 0, zt = 0;
  double startX = 0, startY = 0, endX = 0, endY = 0;

protected:
  void Fields(RecordFields& fields) override;
};
