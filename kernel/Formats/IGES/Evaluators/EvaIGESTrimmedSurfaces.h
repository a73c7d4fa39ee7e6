#pragma once
// The IGES surfaces cut to shape: the bounded surface (143), all of whose boundaries are trimming loops, and
// the trimmed parametric surface (144) with its optional outer loop first. A 143 boundary that cannot be
// evaluated is left out; a 144 boundary that cannot be evaluated fails the surface.

#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/GeometryEvaluatorFactory.h"

class EvaIGESBoundedSurface : public EvaTrimmedSurface {
public:
  explicit EvaIGESBoundedSurface(const CGeometryEvaluatorArgs& args);
  // A boundary evaluator could not be made; the count of loops is that of the ones made.
  bool BoundaryFailed() const { return boundaryFailed_; }
  // Only a surface read from a file: one built from a B-rep face has its loops the right way.
  bool RefinesAsBoundedSurface() const override { return readFromFile_; }

private:
  bool boundaryFailed_ = false;
  bool readFromFile_ = false;
};

class EvaIGESTrimmedParametricSurface : public EvaTrimmedSurface {
public:
  explicit EvaIGESTrimmedParametricSurface(const CGeometryEvaluatorArgs& args);
};
