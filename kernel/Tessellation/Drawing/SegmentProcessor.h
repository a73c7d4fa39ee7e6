#pragma once
// What receives the curves and surface edges of a drawing collection as line segments and arcs: the
// renderer's outline and section views, and the recording processor of the tests.

#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"

class CSegmentProcessor {
public:
  virtual ~CSegmentProcessor() = default;
  // Zero angles mean no rotation.
  virtual void SetRotation(float a, float b, float c) = 0;
  virtual void AddSegment(const CVector3f& start, const CVector3f& end, bool continuesPrevious, int tag) = 0;
  virtual void AddArc(bool clockwise, const CVector3f& start, const CVector3f& centre, const CVector3f& end,
                      bool continuesPrevious, int tag) = 0;

  // Surface collections offer each area's box first: false leaves the area out.
  virtual bool AcceptBox(const CBox3f&) { return true; }
  // Surface triangles (kind 4 independent, 5 strip, 6 fan), unless the processor is wireframe only.
  virtual void AddTriangle(const CVector3f&, const CVector3f&, const CVector3f&, int /*kind*/, int /*tag*/) {}

  // Surfaces send only their edges, no triangles.
  bool wireframeOnly = false;
};
