#pragma once
// The pencil net: a grid of cutter drops over the part, refined where the cutter's contact jumps from one
// surface to another and traced into pencil chains along the concave corners where the cutter touches two
// surfaces at once. The pencil passes plan cuts the chains into passes and writes them; the fillet surfaces
// plan writes whole chains and builds fillet surfaces along them.
//
// This version has the net's interface, its chain records and its step criteria. The net's own computation
// is not here yet: every operation of `CPencilNet` ends the plan with message 62240 naming the pencil net.
// The operations are virtual so that a test can stand in a net of known chains.

#include <cstdint>
#include <list>

#include "Geometry/Curves/CutterContact.h"
#include "Geometry/Curves/CutterShape.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Runtime/Memory/HeapAllocator.h"

class CEntityDatabase;
class CProgressScope;
class CQuaternion;
class EntityList;
class EvaBoxSet;
class EvaMachLocBasePlan;
class ToolBoxSet;
class ToolpathBuilder;
class CPencilCell;
struct CPencilSamplePair;

// A cutter drop of the net: the tool tip and the cutter's contact there.
struct CPencilPoint {
  float x = 0.0f, y = 0.0f, z = 0.0f;
  CCutterContact contact;
  CPencilPoint* link = nullptr;  // the next point of the list that holds it
};

// Two net points that bracket the pencil line at one place, on either side of the contact jump.
struct CPencilChainLink {
  CPencilPoint* a = nullptr;
  CPencilPoint* b = nullptr;
  // Set when a lies at the high end of the crossing; toggled by every exchange of a and b.
  bool swapped = false;
  CPencilSamplePair* pair = nullptr;
};

using CPencilLinkList = std::list<CPencilChainLink, HeapAllocator<CPencilChainLink>>;

// One pencil chain, and also one pass cut from a chain. The points the links refer to belong to the net.
struct CPencilChain {
  CPencilLinkList links{ThreadHeapAllocator<CPencilChainLink>()};
  CPencilCell* cell = nullptr;
  // The number of pencil crossings on the sides of the cell where that end lies.
  std::int32_t startKind = 0, endKind = 0;
  bool pairMe = false;
  // The cell where that end lies; -1 for a grid cell never subdivided. Equal keys (not -1): a closed chain.
  std::int32_t startKey = -1, endKey = -1;
  std::int32_t joinMark = -1;
  // The extension points of the two ends, or null.
  CPencilPoint* startPoint = nullptr;
  CPencilPoint* endPoint = nullptr;
};

using CPencilChainList = std::list<CPencilChain, HeapAllocator<CPencilChain>>;

// The step limits of the net's subdivision: the plan's five step limits with the pencil cutter, and the flat
// sensitivity (off when its angle is exactly -1).
class CPencilStepCriteria : public CStepCriteria {
public:
  // `flatAngle` in radians; the cutter is not owned and must outlive the criteria.
  CPencilStepCriteria(double minHorizontalChange, double machTolerance, double maxHorizontalChange,
                      double contactChordChange, double maxVerticalChange, const CCutterShape& cutter,
                      double flatAngle, double slotLimit);

  double cosFlatAngle = -1.0;
  // min(1 - cos², 0.16), the single-precision 0.16 widened; unset with flat sensitivity off.
  double flatSin2 = 0.0;
  double slotLimit = -1.0;
  double slotLimit2 = -1.0;
};

// The same record under the name the net's stages give it.
using CPencilBiTangentCriteria = CPencilStepCriteria;

class CPencilNet {
public:
  CPencilNet() = default;
  CPencilNet(const CPencilNet&) = delete;
  CPencilNet& operator=(const CPencilNet&) = delete;
  virtual ~CPencilNet();

  // Sets the net up over the evaluator's machining boundaries: a grid of cells of `cellSize` reaching
  // `offset` further; the cutter grows by `overthickness`; `minHorizontalStep` -1 for none.
  virtual void Build(float cellSize, float offset, EvaMachLocBasePlan* plan, double overthickness,
                     double minHorizontalStep);
  // Computes the net and its pencil chains, in order. The first criteria drive the subdivision; the plan's
  // own step criteria (may be null) judge the quad splits.
  virtual bool Run(const CPencilStepCriteria& criteria, const CStepCriteria* machiningCriteria,
                   CProgressScope& progress);
  // Frees the grid and the point pools; the net is then only destroyed.
  virtual void Release();

  // The chains of a run net.
  CPencilChainList& Chains() { return chains_; }
  const CPencilChainList& Chains() const { return chains_; }

  // Cuts one chain into passes appended to `passes`, dropping convex, short and single-contact stretches:
  // `maxVerticalStep` tells a climb, `chordThreshold` a true two-contact link, `minFragLength` the shortest
  // pass kept; `splitAtSteps` cuts where a step is too long (the cutter carries an overthickness).
  virtual void SplitChainIntoPasses(CPencilChain& chain, CPencilChainList& passes, double maxVerticalStep,
                                    double chordThreshold, double minFragLength, bool flatCutter, bool splitAtSteps,
                                    EvaBoxSet& model);
  // Writes one pass into the builder as one profile raised by `dz`; `noChecks` writes every move as cutting,
  // with no points added.
  virtual void WritePass(ToolpathBuilder& builder, CPencilChain& pass, float dz, EvaBoxSet& model, bool noChecks);
  // Writes one whole chain into the builder as one profile raised by `dz`.
  virtual void AddChainToBuilder(ToolpathBuilder& builder, CPencilChain& chain, float dz, int criteriaFlag,
                                 int noChecks);
  // Builds the fillet surfaces along the chains of a run net and appends their keys to `surfaces`.
  // `model`: the plan's machining model of the part surfaces; `maxVerticalStep` tells a climb along a path;
  // `passes`: a box set over the toolpaths stored from this net's chains; `criteria` may be null.
  virtual void CreateFilletSurfaces(EntityList& surfaces, CEntityDatabase* database, EvaBoxSet& model,
                                    int facetCount, double maxVerticalStep, double interiorEpsilon,
                                    const CPencilStepCriteria* criteria, double thinTolerance,
                                    const CQuaternion& rotation, double thickness, double flatBulgeFactor,
                                    ToolBoxSet& passes);

protected:
  CPencilChainList chains_{ThreadHeapAllocator<CPencilChain>()};
};
