#pragma once
// The leads of the fragment linker: horizontal lead-outs and lead-ins on their lead circles, fitted to the part
// by trimming the fragment, the vertical lead arcs that close them, and the extension leads at core roughing
// ends. A builder is made for the leads of one link on the linker's context, which it reads, and its output,
// which stores what it writes; it holds nothing else, and both must outlive it.

#include <memory>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Machining/Ordering/FragLinkEntry.h"

class LinkContext;
class LinkOutput;
struct HorizontalLeadFitState;

class CLinkMovementConnect;
class CProgressScope;
class EvaToolpathFrag;
class ToolpathBuilder;

// A horizontal lead-out arc as it is fitted: from `start` at height `startZ` on the fragment's end around the
// circle (`centre`, `radius`) on `side` to `tangent`, the tangent point seen from `seenFrom`, reached at
// `targetZ`, climbing at `slope` when `rising`. The fit moves the start, its height, the centre, the tangent
// point and the target as it trims the fragment by `trim`; `gouge` tells whether the lead still gouges.
struct HorizontalLeadArcFit {
  CVector2d start{};
  double startZ = 0.0;
  double targetZ = 0.0;
  double slope = 0.0;
  CVector2d centre{};
  double radius = 0.0;
  CVector2d tangent{};
  bool side = false;
  // The lead is taken as it stands, without testing.
  bool exact = false;
  CVector2d seenFrom{};
  bool gouge = false;
  double trim = 0.0;
  bool rising = false;
};

// A horizontal lead-in as it is fitted: from `start` at height `top` down its circle (`centre`, `radius`) on
// `side` onto the fragment's start `end` at height `endZ`, over `turns` whole turns and a part turn, falling at
// `slope`, its first tangent seen from `seenFrom`; on a fragment that is not level (`rising`) the heights
// follow the fragment. The fit moves the end, both heights, the turns, the centre and the start as it trims the
// fragment's start by `trim`; `gouge` tells whether the lead still gouges.
struct HorizontalLeadLineFit {
  CVector2d end{};
  double top = 0.0;
  double endZ = 0.0;
  int turns = 0;
  CVector2d centre{};
  double radius = 0.0;
  CVector3d start{};
  double slope = 0.0;
  bool side = false;
  CVector2d seenFrom{};
  bool gouge = false;
  double trim = 0.0;
  bool rising = false;
};

// One fragment end of a horizontal lead: the lead-out off `frag`'s end point or the lead-in onto its start
// point, on the lead circle (`centre`, `radius`, `side`), at height `z`, to be checked for gouging when `check`,
// lifting (lead-out) or descending (lead-in) at `angle`.
struct HorizontalLeadEnd {
  EvaToolpathFrag* frag = nullptr;
  CVector3d point{};
  CVector2d centre{};
  double radius = -1.0;
  bool side = false;
  double z = -1.0;
  bool check = false;
  double angle = 0.0;
};

// What the horizontal lead builder is asked for: either side may be absent (its frag null). The keys stored go
// to outKeys and inKeys, the trims to outTrim and inTrim when given; outPoint and inPoint become the leads'
// far ends.
struct HorizontalLeadRequest {
  HorizontalLeadEnd from{.angle = -1.0};
  HorizontalLeadEnd to{};
  EntityList* outKeys = nullptr;
  EntityList* inKeys = nullptr;
  double* outTrim = nullptr;
  double* inTrim = nullptr;
  const LinkRecord* record = nullptr;
  CProgressScope* progress = nullptr;
  CVector3d outPoint{};
  CVector3d inPoint{};
};

class LeadBuilder {
public:
  LeadBuilder(const LinkContext& context, LinkOutput& output) : context_(context), output_(output) {}

  // Horizontal leads.
  // The centre and side of the lead circle of radius R at the fragment position E; true when a lead on it
  // must be checked for gouging.
  bool FindHorizontalLeadArc(EvaToolpathFrag& frag, const CToolpathFragEnd& E, double R, CVector2d& centre,
                             bool& side);
  bool HorizontalLeadOutCentre(EvaToolpathFrag& frag, double& radius, CVector2d& centre, bool& side,
                               bool& checkNeeded);
  // Whether a horizontal lead circle keeps within the linked toolpaths' box grown by the cutter's radius: a
  // lead beyond it would take the tool out past the stock the toolpaths machine.
  bool LeadCircleInBounds(const CVector2d& centre, double R) const;
  // The lead-out arc of `fit`, shortening the fragment's end by the trim step while it gouges and trimming is
  // allowed; true when a lead arc was found.
  bool FitHorizontalLeadArc(EvaToolpathFrag& frag, HorizontalLeadArcFit& fit);
  // The lead-in of `fit`, shortening the fragment's start while it gouges and trimming is allowed; true when a
  // lead was found.
  bool FitHorizontalLeadLine(EvaToolpathFrag& frag, HorizontalLeadLineFit& fit);
  // How far one fitting step shortens a fragment: 0 when it may not be trimmed.
  double HorizontalLeadTrimStep(const EvaToolpathFrag& frag) const;
  // The horizontal lead-out of the request's from-frag and lead-in of its to-frag on their lead circles, each
  // closed by a vertical lead arc; true when no lead toolpath was stored for the sides asked for.
  bool BuildLeads(HorizontalLeadRequest& request);
  // One side of BuildLeads: the keys stored go to `keys`, the trim to `trim`, the lead's far end to `point`.
  bool BuildLeadOut(const HorizontalLeadEnd& end, const LinkRecord& record, EntityList& keys, double& trim,
                    CVector3d& point, CProgressScope& progress);
  bool BuildLeadIn(const HorizontalLeadEnd& start, const LinkRecord& record, EntityList& keys, double& trim,
                   CVector3d& point, CProgressScope& progress);

  // Vertical leads at a fragment end: a plain vertical arc, or the movement's lead along the fragment with the
  // moves over the part it trims. They return the trim length (0 when nothing is trimmed).
  double BuildVerticalLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                              const CVector3d& start, const CVector3d& centre, CVector3d& end, bool leadFlag,
                              bool useConnect);
  double BuildVerticalLeadIn(EvaToolpathFrag& frag, const LinkRecord& record, ToolpathBuilder& builder,
                             const CVector3d& end, const CVector3d& centre, CVector3d& start, bool leadFlag,
                             bool useConnect);
  // True when the part reaches into the circle of the vertical arc A around C to B.
  bool TestVerticalLeadArc(const CVector3d& A, const CVector3d& C, const CVector3d& B);
  // A surface-following line from S to E as one profile.
  void AppendSurfaceLine(ToolpathBuilder& builder, const CVector3d& S, const CVector3d& E);
  // The lead wrapped onto the stretch of the fragment a lead runs along, from the trim position T to its end
  // (lead-out) or from its start to T (lead-in), less the extra length a.
  void AddTrimMoves(ToolpathBuilder& builder, const EvaToolpathFrag& frag, CLinkMovementConnect& movement, double T,
                    double a, double b, int laps, bool leadIn, double e);

  // Core roughing ends.
  bool IsCoreRoughingTrimEnd(EvaToolpathFrag& frag, bool atStart) const;
  int CoreRoughingExtensionPath(const CVector2d& P, const CVector2d& D, double r, CVector2d& E, CVector2d& T,
                                CVector2d& X, bool& side, CVector2d& C) const;
  // The extension lead-out of A and lead-in of B (either may be null), checked piece by piece for gouging.
  void BuildCoreRoughingLeads(EvaToolpathFrag* A, EvaToolpathFrag* B, EntityList& outKeys, EntityList& inKeys,
                              CVector3d& outPoint, CVector3d& inPoint);

private:
  // The movement of the plain surface line and the horizontal leads: the plan's clearances, fixed values for
  // the rest.
  std::unique_ptr<CLinkMovementConnect> SurfaceLineMovement(const LinkRecord& record) const;

  // The steps of BuildLeads on the request's fit state. The fit starts from the request's ends with its first
  // tangent points; each round refits both leads, gives the lead-in up to a ramp or a straight descent when it
  // gouges, or tries the tangent join, then places and tests the vertical lead arcs; true when the fit ends.
  void StartHorizontalLeadFit(const HorizontalLeadRequest& r, HorizontalLeadFitState& s) const;
  bool FitHorizontalLeadRound(const HorizontalLeadRequest& r, HorizontalLeadFitState& s, int round);
  void RefitHorizontalLeads(const HorizontalLeadRequest& r, HorizontalLeadFitState& s);
  void FallBackLeadIn(const EvaToolpathFrag& to, HorizontalLeadFitState& s) const;
  // True when the join along the circles' common tangent was taken.
  bool TryTangentJoin(const HorizontalLeadRequest& r, HorizontalLeadFitState& s, int round);
  void PlaceVerticalLeadArcs(const HorizontalLeadRequest& r, HorizontalLeadFitState& s);
  // The fitted leads written into their builders.
  void StoreHorizontalLeadOut(EvaToolpathFrag& from, const LinkRecord& record, HorizontalLeadFitState& s,
                              ToolpathBuilder& builder);
  void StoreHorizontalLeadIn(EvaToolpathFrag& to, const HorizontalLeadRequest& r, HorizontalLeadFitState& s,
                             ToolpathBuilder& builder);
  // The tangent join's surface line, stored as the movement laid it when it has pieces.
  void StoreTangentLine(HorizontalLeadFitState& s, ToolpathBuilder& builder, EntityList& keys);

  const LinkContext& context_;
  LinkOutput& output_;
};
