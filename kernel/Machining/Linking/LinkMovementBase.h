#pragma once
// A link movement: one candidate path of the cutter between two frag ends, held as a list of cutter-location
// pieces in path order, some of them the centres of vertical or horizontal arcs between their neighbours.
// The base is built on the piece list (LinkPieceList.h) and holds the cutters the path is tested with; it lays
// new pieces at the heights the part needs, refines the path until every move passes the step limits, and
// simplifies and smooths it.

#include <cstdint>
#include <vector>

#include "Geometry/Coordinates.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/CutterQueries/DropCutterQuery.h"
#include "Machining/Linking/LinkPieceList.h"
#include "Machining/Linking/LinkSettings.h"
#include "Runtime/Memory/HeapAllocator.h"
#include "Templates/EntityKey.h"

// Piece kinds handed to SetPieceKind.
namespace PieceKind {
constexpr int Keep = 0;
constexpr int ArcUp = 1;
constexpr int ArcDown = 2;
constexpr int TurnClockwise = 3;
constexpr int TurnAnticlockwise = 4;
constexpr int Point = 5;
constexpr int Pending = 6;
constexpr int Tangent = 7;
constexpr int Fixed = 8;
constexpr int PendingKeepFixed = 9;
}  // namespace PieceKind

// What a movement reads of the link record of the frag it leads into.
struct LinkMovementRecord {
  int32_t kind = 1;
  CEntityKey keys[4];  // the two guide frags, the from-frag and the to-frag
  CEntityKey levelBefore;
  CEntityKey levelAfter;
};

// A crossing of a level's region boundary along a segment.
struct LinkCrossing {
  double t = 0.0;
  double low = 0.0;
  double high = 0.0;
};

// The midpoint of the arc from a around c to b of the given radius (-1: |a - c|), over the centre when the
// chord passes through it.
CVector3d ArcMidPoint(const CVector3d& a, const CVector3d& c, const CVector3d& b, double radius, bool upward);

// The values a movement starts from: its two cutters by selector (0 the plan cutter, 1 the link cutter) with
// their offsets, and how new pieces are laid and tested. The defaults are those of a height probe.
struct LinkMovementBaseOptions {
  int32_t selectorA = 0;
  float offsetA = 0.0f;
  int32_t selectorB = 1;
  float offsetB = 0.0f;
  double startHeight = 0.0;
  bool evaluateNewPieces = false;
  double wanderInitialOffset = -1.0;
  double chordTolerance = -1.0;
  double auxHeight = -1.0;
  bool heightFromNeighbours = false;
  bool chordTestEnabled = false;
  double minArcCosine = -1.0;
};

// What a movement reads and never changes once it is made: the link settings and the levels it keeps to, the
// step limits, the record of the frag it leads into, the options it was made with and the two cutters their
// selectors name. The movement keeps its own copy of heightFromNeighbours, which a tangent link may turn on.
struct LinkMovementContext {
  LinkMovementContext(const LinkSettings* linker, const LinkLevelSet* levels, const CStepCriteria* stepCriteria,
                      const LinkMovementRecord& linkInfo, const LinkMovementBaseOptions& options);
  const LinkSettings* linker;
  const LinkLevelSet* levels;
  const CStepCriteria* stepCriteria;
  LinkMovementRecord linkInfo;
  LinkMovementBaseOptions options;
  const CCutterShape* cutterA;
  const CCutterShape* cutterB;
  double minPlanarLength = 1e-4;
};

// What a movement lays down for its caller: the link's first and last pieces, its result (the link's length
// once laid), whether the part raised it, and the top height and the largest raise of its pieces.
struct LinkMovementOutput {
  PiecePos linkStart;
  PiecePos linkEnd;
  double linkResult = 0.0;
  bool raised = false;
  double topHeight = 0.0;
  double maxRaise = 0.0;
};

class CLinkMovementBase : public LinkPieceList {
public:
  CLinkMovementBase(const LinkSettings* linker, const LinkLevelSet* levels, const CStepCriteria* stepCriteria,
                    const LinkMovementRecord& linkInfo, const LinkMovementBaseOptions& options);
  CLinkMovementBase(const CLinkMovementBase&) = delete;
  CLinkMovementBase& operator=(const CLinkMovementBase&) = delete;
  virtual ~CLinkMovementBase() = default;

  // A fresh piece at a point: no flags, selector 2, parameter 0.
  static CSCutLConnect PieceAt(const CVector3d& p);
  // Pieces laid as a kind (PieceKind) with a selector.
  PiecePos InsertPiece(PiecePos before, const CSCutLConnect& piece, int kind, int32_t selector);
  void PushFront(const CSCutLConnect& piece, int kind, int32_t selector);
  void PushBack(const CSCutLConnect& piece, int kind, int32_t selector);

  // Appends, in order, the points a straight move from a to b must pass through where the part rises more than
  // the machining tolerance above it (the end of a roll over an edge, which no step test sees); none in level
  // mode, where the levels set the heights.
  void AppendPointsOverPart(const CVector3d& a, const CVector3d& b, int32_t selector, std::vector<CVector3d>& out);

  // The simplification and smoothing steps a movement takes over a stretch of its pieces.
  void RemoveRedundantPieces(PiecePos first, PiecePos last);
  void RemovePendingPieces(PiecePos first, PiecePos last);
  void CheckArcs(PiecePos first, PiecePos last);
  void RemoveShortArcs(PiecePos first, PiecePos last);
  void MergeArcs(PiecePos first, PiecePos last);
  void SmoothAll();
  void InterpolateHeights(PiecePos a, PiecePos b);
  bool IsPlainShape(PiecePos first, PiecePos last);

  // The two cutters by selector, and their offsets.
  double OffsetOf(int32_t selector) const {
    return selector == context_.options.selectorA ? context_.options.offsetA : context_.options.offsetB;
  }
  int32_t PlanSelector() const { return context_.options.selectorA; }
  int32_t LinkSelector() const { return context_.options.selectorB; }

  // What a finished movement tells its caller: the link's ends, how it went and how high it climbed.
  PiecePos GetFirstNode() const { return output_.linkStart; }
  PiecePos GetLastNode() const { return output_.linkEnd; }
  CVector3d GetLinkStartPoint() const { return output_.linkStart->Position(); }
  CVector3d GetLinkEndPoint() const { return output_.linkEnd->Position(); }
  // Names the link's first and last pieces of a path laid by hand.
  void SetLinkEnds(PiecePos first, PiecePos last) {
    output_.linkStart = first;
    output_.linkEnd = last;
  }
  double LinkResult() const { return output_.linkResult; }
  // The movement laid a path: a positive result over pieces it holds.
  bool HasPath() const { return output_.linkResult > 0.0 && !Pieces().empty(); }
  bool IsRaised() const { return output_.raised; }
  double TopHeight() const { return output_.topHeight; }
  double MaxRaise() const { return output_.maxRaise; }

protected:
  // The six operations a concrete movement gives meaning to.
  virtual bool CanRemovePiece(PiecePos p);
  virtual void PointAtParameter(CCutterLocation& out, double t);
  virtual bool IsNearEnd(const CVector2d& q);
  virtual void SetPieceFrom(PiecePos p, const CSCutLConnect& source, int kind);
  virtual void SetPieceKind(PiecePos p, int kind);
  virtual void EvaluatePiece(const CVector3d& target, CSCutLConnect& piece, int32_t selector, float offset,
                             PiecePos previous, PiecePos next);

  // A concrete movement reads the context, lays its link into the output and keeps its own pieces through the
  // list primitives.
  const LinkMovementContext& Context() const { return context_; }
  LinkMovementOutput& Output() { return output_; }
  // Whether a new piece's height follows its neighbours, as a tangent link between closed frags asks.
  bool HeightFromNeighbours() const { return heightFromNeighbours_; }
  void SetHeightFromNeighbours(bool on) { heightFromNeighbours_ = on; }
  // Moves every piece to the spare nodes and forgets the link's ends.
  void ClearPieces();

  void ComputeHeight(CSCutLConnect& piece, int32_t selector);
  PiecePos HighestPiece(PiecePos first, PiecePos last, bool stopAtArc);
  // Splits the moves from first to last until every one passes the step limits.
  void Refine(PiecePos first, PiecePos last);
  void Smooth(PiecePos first, PiecePos last);

private:
  // Heights and the split test.
  bool LevelMode() const;
  CCutterLocation DropLinkCutter(const CCutterLocation& location);
  bool FindLevel(const CVector3d& point, double tolerance, bool wantHigh, double& height);
  bool NeedsSplit(const CSCutLConnect& a, const CSCutLConnect& b);
  // A new piece at (p, planned - offset) raised by the part; maxRaise takes the raise. Returns the piece with
  // its z still without the offset.
  CSCutLConnect DropNewPiece(const CVector2d& p, double planned, int32_t selector);
  void RaiseTop(const CSCutLConnect& piece) {
    if (piece.Position().z > output_.topHeight) output_.topHeight = piece.Position().z;
  }
  bool HasLevels() const { return context_.levels && !context_.levels->entries.empty(); }
  bool SecondSetHasContent(int which) const;
  // The selector a new piece gets at p: the plan's cutter near the ends and outside link kind 2.
  int32_t EndRuleSelector(const CVector2d& p);

  // Refinement.
  void SplitStraight(PiecePos s, PiecePos e, bool evaluate);
  void SplitTurn(PiecePos s, PiecePos c, PiecePos n);
  void LiftVerticalArc(PiecePos s, PiecePos c, PiecePos n);
  // fromA, fromB: whether the part may rise steeply beside that end, which halving then searches towards.
  void AppendPointsOverPart(const CVector3d& a, const CVector3d& b, int32_t selector, std::vector<CVector3d>& out,
                            int depth, bool fromA, bool fromB);

  // Simplification and smoothing.
  void RemoveMiddle(PiecePos listFirst, PiecePos& p0, PiecePos& p1, PiecePos& p2);
  bool CornerIsClear(PiecePos A, PiecePos B, PiecePos C, CVector3d& T, double& f);
  void RelaxCorner(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C);
  void AdjustArcCorner(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C, const CVector3d& T, double f,
                       int& stepBacks, int& frontMoves, bool arcBeforeB);
  void ReplaceArcByCorner(PiecePos P, PiecePos c, PiecePos& Q);
  void ApplyPending(PiecePos first, PiecePos last);
  double PathLength(PiecePos a, PiecePos b, bool planar);
  void RemoveBetweenArcs(PiecePos listFirst, PiecePos& A, PiecePos& B, PiecePos& C);

  const LinkMovementContext context_;
  LinkMovementOutput output_;
  bool heightFromNeighbours_;
  std::vector<LinkCrossing, HeapAllocator<LinkCrossing>> crossings_;
};
