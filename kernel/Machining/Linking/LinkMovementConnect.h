#pragma once
// The link movement the fragment linker builds every lead and link in: a link between two points that follows
// the part (with the link cutter clearing the surface away from the ends), curl and retract links, and the
// lead-outs and lead-ins along the frags with their vertical lead arcs.

#include <memory>
#include <optional>
#include <vector>

#include "Geometry/Interval.h"
#include "Machining/Linking/LinkMovementBase.h"

class EvaToolpathFrag;
class CLinkPieceCursor;

// The values of a lead or link movement: the plan cutter's and the link cutter's offsets, and how the link is
// laid, thinned, smoothed and trimmed. A call names only what differs from these defaults.
struct LinkConnectOptions {
  float planOffset = 0.0f;
  float linkOffset = 0.0f;
  double clearSurfaceWithin = 0.0;
  float minArcAngle = 0.0f;
  // Eases the tangent guide in and out and tests the chords of tangent links.
  bool guideBlend = false;
  // How far a tested chord may stray from the guide; none splits every tested chord.
  std::optional<double> chordTolerance = std::nullopt;
  double trimOverlapDiff = 0.0;
  // Corners turning by more than minSmoothingAngle are rounded to smoothingRadius; none: no corner is rounded.
  double smoothingRadius = 0.0;
  std::optional<double> minSmoothingAngle = std::nullopt;
  double thinningTolerance = 0.0;
  // New pieces of a tangent link are evaluated and may wander aside by wanderOffset; a tangent link's wander
  // test keeps its path within wanderRatios (none: it examines only a link without deviation).
  bool wander = false;
  std::optional<double> wanderOffset = std::nullopt;
  std::optional<CInterval> wanderRatios = std::nullopt;
  // The movement's auxiliary height: the wander's side pieces are dropped from no higher.
  std::optional<double> dropFloor = std::nullopt;
};

// How a lead or link movement lays, thins, smooths and trims its link, fixed as it is made.
struct LinkConnectSettings {
  double wanderRatioLo = 0.0;
  double wanderRatioHi = 0.0;
  double clearSurfaceWithin = 0.0;
  double thinningTolerance = 0.0;
  float minArcAngle = 0.0f;
  double trimMinOverlapDiff = 0.0;
  double smoothingRadius = 0.0;
  double minSmoothingAngle = 0.0;
  float leadRadiusFactor = 0.0f;
};

class CLinkMovementConnect : public CLinkMovementBase {
public:
  // The full form, for leads and links.
  CLinkMovementConnect(const LinkSettings* linker, const LinkLevelSet* levels, const CStepCriteria* stepCriteria,
                       const LinkMovementRecord& record, const LinkConnectOptions& options);
  // The short form, for auxiliary movements and height searches: one cutter for both selectors.
  CLinkMovementConnect(const LinkSettings* linker, const LinkLevelSet* levels, const CStepCriteria* stepCriteria,
                       int32_t selector, float offset, const LinkMovementRecord& record, double startHeight,
                       double auxHeight, bool heightFromNeighbours);
  ~CLinkMovementConnect() override;

  bool CanRemovePiece(PiecePos p) override;
  void PointAtParameter(CCutterLocation& out, double t) override;
  bool IsNearEnd(const CVector2d& q) override;
  void SetPieceFrom(PiecePos p, const CSCutLConnect& source, int kind) override;
  void SetPieceKind(PiecePos p, int kind) override;
  void EvaluatePiece(const CVector3d& target, CSCutLConnect& piece, int32_t selector, float offset,
                     PiecePos previous, PiecePos next) override;

  // The fragment linker's top heights, for the lead-outs of area-clearance and core-roughing frags.
  void SetToolpathLevels(const LinkToolpathLevels* source) { toolpathLevels_ = source; }

  // Links between two points.
  void Build(const CVector3d& S, const CVector3d& E, bool final);
  void BuildAtHeights(const CVector2d& P, const CVector2d& Q);
  void BuildArc(const CVector3d& S, const CVector3d& M, const CVector3d& E, bool clockwise);
  double HeightAt(const CVector2d& p);
  double LinkLength(PiecePos first, PiecePos last);

  // The cutter zones near the link ends.
  void ClearSurfaceWithin();
  PiecePos NextSelectorRun(PiecePos p);

  // Thinning and corner rounding.
  void ThinRuns(PiecePos first, PiecePos last);
  void ThinRun(PiecePos start, PiecePos stop);
  double MaxRiseAbove(PiecePos a, PiecePos b);
  int RoundCorners(PiecePos first, PiecePos last, double radius);

  // Curl and retract links, and whole lead-link-lead connections.
  void BuildCurl(const CVector3d& S, const CVector3d& E);
  void CurlLink(double rOver, double rDown);
  void BuildRetract(const CVector3d& S, const CVector3d& E, bool useGivenHeight, double height);
  void RetractLink(bool useGivenHeight, double height);
  void BuildLeadCurlLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut, bool noDirectIn,
                         bool adjustOut, bool adjustIn, double offsetOut, double offsetIn);
  void BuildLeadRetractLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut, bool noDirectIn,
                            bool adjustOut, bool adjustIn, bool useGivenHeight, double height, double offsetOut,
                            double offsetIn);

  // Leads along the frags.
  CVector3d BuildLeadOut(EvaToolpathFrag& frag, bool noDirectArc, bool adjust, double heightOffset);
  CVector3d BuildLeadIn(EvaToolpathFrag& frag, bool noDirectArc, bool adjust, double heightOffset);
  void PlaceLeadEnds(EvaToolpathFrag* from, EvaToolpathFrag* to, double walkOut, double walkIn, double offsetOut,
                     double offsetIn);
  int WalkAlongFrag(EvaToolpathFrag& frag, int side, double walkLength, double heightOffset);
  CVector3d FitLeadOut(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust);
  CVector3d FitLeadIn(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust);
  bool AddVerticalArcAtStart(PiecePos& guard, double R);
  bool AddVerticalArcAtEnd(PiecePos& guard, double R);

  // Vertical lead fitting and its fallbacks; side 1 is the lead-out, side 0 the lead-in.
  bool AdjustVerticalLead(PiecePos& guard, EvaToolpathFrag& frag, int side, bool adjust);
  bool LeadWithFallback(PiecePos& guard, EvaToolpathFrag& frag, double R, double L, int side, bool adjust);
  bool FitVerticalLeadAtEnd(PiecePos& guard, double R, int side);
  bool LeadTrimSearch(PiecePos& guard, double R, double L, int side);
  PiecePos StraightVerticalLead(double R, int side);
  void InsertLeadArcPieces(PiecePos& guard, const CVector3d& A, const CVector3d& C, const CVector3d& B, int side);
  bool LeadArcClear(PiecePos guard, const CVector3d& A, const CVector3d& C, const CVector3d& B, int side);
  bool IsSingleLeadArc(PiecePos guard, int side);
  // The arc's foot, centre and top still where they were, the centre still a vertical-arc centre.
  bool LeadArcUnchanged(PiecePos foot, PiecePos centre, PiecePos top, const CVector3d& footAt,
                        const CVector3d& centreAt, const CVector3d& topAt) const;

  struct LeadStatistics {
    double leadOutTrim = 0.0, leadInTrim = 0.0;
    double leadOutLengthError = 0.0, leadInLengthError = 0.0;
    double leadOutExtraLength = 0.0, leadInExtraLength = 0.0;
    int32_t leadOutLaps = 0, leadInLaps = 0;
    CEntityKey leadOutCurveKey, leadInCurveKey;
  };
  LeadStatistics GetLeadStatistics() const { return leadStats_; }
  void ClearLeadStatistics() { leadStats_ = {}; }
  static CSCutLConnect MakePieceAtPoint(const CVector3d& p) { return PieceAt(p); }

  // The lead's guards: the pieces where each lead meets the link, once set.
  PiecePos StartGuard() const { return startGuard_; }
  PiecePos EndGuard() const { return endGuard_; }
  bool HasStartGuard() const { return startGuardSet_; }
  bool HasEndGuard() const { return endGuardSet_; }
  // Sets both guards of a path laid by hand.
  void SetGuards(PiecePos start, PiecePos end) {
    startGuard_ = start;
    endGuard_ = end;
    startGuardSet_ = endGuardSet_ = true;
  }
  CVector3d StartPoint() const { return startPoint_; }
  // The lead's frag side: whether it is closed at that end and its length; side 1 is the lead-out.
  bool SideClosed(int side) const { return side == 1 ? fromFragClosedAtEnd_ : toFragClosedAtEnd_; }
  double SideFragLength(int side) const { return side == 1 ? fromFragLength_ : toFragLength_; }

private:
  const LinkConnectSettings settings_;
  // What the leads along the frags trimmed and ran along, for the caller.
  LeadStatistics leadStats_;
  const LinkToolpathLevels* toolpathLevels_ = nullptr;
  // The tangent link's guide frags, whether its two frags are closed, and its control polygon.
  std::shared_ptr<EvaToolpathFrag> startGuide_;
  std::shared_ptr<EvaToolpathFrag> endGuide_;
  bool fromFragClosed_ = false;
  bool toFragClosed_ = false;
  std::vector<CVector3d, HeapAllocator<CVector3d>> controlPolygon_;
  // The link's two ends and the guards where the leads meet it.
  CVector3d startPoint_;
  CVector3d endPoint_;
  PiecePos startGuard_;
  bool startGuardSet_ = false;
  PiecePos endGuard_;
  bool endGuardSet_ = false;
  // The frags the leads run along: closed at that end, level, and their lengths.
  bool fromFragClosedAtEnd_ = false;
  bool toFragClosedAtEnd_ = false;
  bool fromFragIsLevel_ = false;
  bool toFragIsLevel_ = false;
  double fromFragLength_ = -1.0;
  double toFragLength_ = -1.0;

  void SetUpTangentGuide();
  void BeginLink(const CVector3d& S, const CVector3d& E);
  void WanderTest(PiecePos first, PiecePos last);
  void BuildLeadLinkLead(EvaToolpathFrag& from, EvaToolpathFrag& to, bool noDirectOut, bool noDirectIn,
                         bool adjustOut, bool adjustIn, double offsetOut, double offsetIn, bool retract,
                         bool useGivenHeight, double height);
  // Curl link pieces.
  void CurlFarPoints(const CVector3d& S, const CVector3d& centreA, CVector3d& farA, double rA, CVector3d& farB,
                     const CVector3d& centreB, const CVector3d& E, double rB);
  void BuildCurlPieces(const CVector3d& S, const CVector3d& centreA, const CVector3d& farA, double rA,
                       const CVector3d& farB, const CVector3d& centreB, const CVector3d& E, double rB);
  bool ClimbCurlArc(std::vector<CVector3d>& points, int32_t selector, float h, const CVector3d& C,
                    const CVector3d& P, CVector3d& F);
  void RemoveCoincidentPieces();
  // Corner rounding helpers.
  bool CircleExit(PiecePos B, bool forwards, const CVector3d& N, CVector3d& F, const CVector3d& centre,
                  double radius, PiecePos& exit, CVector3d& extra, bool& hasExtra);
  bool SideLevel(int side) const { return side == 1 ? fromFragIsLevel_ : toFragIsLevel_; }
  // Erases the pieces between the side's link end and the far guard.
  void EraseLeadTrial(int side);
  void SetSideStatistics(int side, double trim, double lengthError, double extraLength);
  bool AddVerticalArc(PiecePos& guard, double R, bool atStart);
  CVector3d FitLead(EvaToolpathFrag& frag, double R, bool noDirect, bool adjust, int side);
  // How far a lead's far end is raised for the ramp height offset.
  double RampHeightOffset(EvaToolpathFrag& frag, bool noDirectArc) const;
  // The raise of a lead's end cut back so that the end stays at or under the safe height.
  double RaiseUnderSafeHeight(double raise, double z) const;
};

// The two arcs at the ends of a curl link from A to B, in the vertical plane through A and B: their radii as
// far as they fit on the plan chord, centres and far points.
void ComputeCurlArcEnds(const CVector3d& A, CVector3d& centreA, CVector3d& farA, double& radiusA, CVector3d& farB,
                        CVector3d& centreB, const CVector3d& B, const double& rA, const double& rB, double& radiusB);
// The points where the common upper tangent of two circles in the vertical plane through S touches them.
std::pair<CVector3d, CVector3d> CommonTangentPoints(const CVector3d& S, const CVector3d& centreA,
                                                    const CVector3d& farA, double rA, const CVector3d& farB,
                                                    const CVector3d& centreB, const CVector3d& E, double rB);
