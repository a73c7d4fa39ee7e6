#pragma once
// What one parameter-space triangulation of a surface carries between its stages: the evaluators, the two
// workspaces (the untrimmed grid W1, the trimmed triangulation W2), the trim loops' samples and boundaries,
// and the flags the stages raise.

#include <vector>

#include "Database/EntityKey.h"
#include "Evaluator/EvaTrimmedSurface.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Interval.h"
#include "Runtime/KString.h"
#include "Tessellation/Surfaces/ParamBoundaryTracer.h"
#include "Tessellation/Surfaces/ParamMesh.h"

class EvaSurface;

struct ParamSpaceTriangulationResult {
  bool failed = false;         // a stage could not go on
  bool allCollapsed = false;   // no trim loop encloses anything
  bool trimmedResult = false;  // W2 holds the trimmed triangulation
  bool tooLarge = false;       // the grid was approximated
};

// One trim loop: its model-space samples, their (u, v), and the boundary spans and vertex chains in W1.
struct TrimLoopSamples {
  std::vector<CVector3f> points;
  std::vector<CVector2d> parameters;
  HeapVector<BoundarySpan> spans;
  HeapVector<WorkGridC> pieces;
};

struct SurfaceTriangulationJob {
  CEntityKey key;
  CString name;
  bool trimmed = false;
  EvaSurface* surface = nullptr;
  EvaTrimmedSurface* trimmedSurface = nullptr;
  EvaluatorHolder<EvaTrimmedSurface> trimmedHolder;
  double tolerance = 0.0;               // the attempt's chordal tolerance
  double boundaryChordTolerance = 0.0;  // the loops' boundary chords, the same on a retry
  bool boxSet = false;
  CInterval uRange{kEmptyRangeLo, kEmptyRangeHi};
  CInterval vRange{kEmptyRangeLo, kEmptyRangeHi};
  ParamMesh w1, w2;
  std::vector<TrimLoopSamples> loops;
  ParamSpaceTriangulationResult result;
  // The exterior loop's choice and check, made once (TrimExteriorChoice.h) and kept for a retry: when no loop
  // of a bounded surface holds the others, all are holes in the surface's domain.
  bool exteriorSettled = false;
  bool exteriorChecked = false;
  bool loopsAreHoles = false;

  // Empties both workspaces, the loops and the flags for a second attempt.
  void Reset() {
    w1.Clear();
    w2.Clear();
    loops.clear();
    result = ParamSpaceTriangulationResult();
  }
};

// The united (u, v) box of the trim loops, widened by a hundredth of the surface's ranges (at most 1) when
// asked; false when there is no loop or a loop is not evaluated in parameter space.
bool GetTrimLoopParameterBox(EvaTrimmedSurface& trimmed, EvaSurface& surface, CInterval& uRange, CInterval& vRange,
                             bool widen);
