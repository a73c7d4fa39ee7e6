#pragma once
// The third stage of the toolpath linker: it takes the ordered fragments one by one with their link records,
// starts each chain with an approach rapid and a lead-in, joins each fragment to the next with the link its
// record asks for, ends each chain with a lead-out and a retract, and hands the keys of everything it writes to
// the plan's output in machining order. The linking plan's evaluator owns it and drives it.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "Database/EntityTypeTable.h"
#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Box3f.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/CutterQueries/AreaClearToolpathSet.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Ordering/FragLinkEntry.h"
#include "Machining/Linking/LinkContext.h"
#include "Machining/Linking/LinkMovementBase.h"
#include "Machining/Linking/LinkOutput.h"
#include "Machining/Linking/LinkerHost.h"
#include "Machining/Linking/RampFragSearch.h"
#include "Machining/Linking/RampSteps.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

class CEntityDatabase;
class CProgressScope;
class EvaBoxSet;
class EvaFragAdjacency;
class CLinkMovementConnect;
struct LinkConnectOptions;
class LeadBuilder;
class SurfaceLink;

// A point of a rapid's point chain; the marker of a vertical arc's centre names its turning sense.
struct RapidChainPoint {
  CVector3d point;
  std::uint32_t marker = 0;  // 0, or 0x6000000 / 0x7000000 for the centre of a vertical arc
};
using RapidChain = std::vector<RapidChainPoint>;
inline constexpr std::uint32_t kChainArcCentre = 0x6000000;
inline constexpr std::uint32_t kChainArcCentreOther = 0x7000000;

// Writes the chain from its first point to its last (or the other way) as one profile, vertical arcs around
// their centre points; the caller ends the profile.
void AddPointChainToBuilder(ToolpathBuilder& builder, const RapidChain& chain, bool reverse);

// Writes the pieces after `first` up to `last` as lines and arcs; the builder stands at first's point. A
// vertical arc of 135 degrees or more is written as two arcs through the point above or below its centre.
void AppendLinkPieces(ToolpathBuilder& builder, CLinkMovementBase& movement, PiecePos first, PiecePos last);
// Writes the movement's path from its first link piece to its last as one profile of its own.
void AppendLinkProfile(ToolpathBuilder& builder, CLinkMovementBase& movement);

// The fragments of one source toolpath still to be linked, in ordered sequence, found by key through an index.
class PendingFragGroup {
public:
  void Add(CEntityKey key);
  // Removes every occurrence; true when the group is empty afterwards.
  bool Remove(CEntityKey key);
  bool IsEmpty() const { return remaining_ == 0; }
  EntityList Keys() const;

private:
  std::vector<CEntityKey> keys_;
  std::vector<bool> alive_;
  std::unordered_map<CEntityKey, std::vector<std::int32_t>> index_;
  std::int32_t remaining_ = 0;
};

// A helical ramp: from (start, startZ) round the circle (centre, radius, sense: true clockwise) down to
// (end, endZ).
struct CHelixRamp {
  CVector2d start, end, centre;
  double startZ = 0.0, endZ = 0.0, radius = 0.0;
  bool sense = false;
};

// A profile ramp: its step positions, the height it starts from and whether its last step ran backwards.
struct CProfileRamp {
  std::vector<CRampStep> steps;
  double top = 0.0;
  bool reversed = false;
};

// The descending approach onto the ramp top Q, tangent to the helix circle (C, r, sense s), that runs L along
// the circle while it comes down L; returns its start.
CVector3d AddApproachHelix(ToolpathBuilder& builder, const CVector3d& Q, const CVector2d& C, double r, bool s, double L);

class EvaTessToolpathAreaClear;

// Where the linker's chain stands: the frag it holds back until it knows how the next one joins it, the level
// and record it last linked by, where the last chain's retract left the tool, and the run's frags by source
// toolpath with those still to be linked.
struct LinkChainState {
  // The run's frags in machining order.
  EntityList orderedFrags{false};
  CEntityKey pendingFrag;
  CEntityKey currentLevel;
  LinkRecord previousRecord{0};
  bool previousLinked = false;
  // Where the last chain's retract left the tool, until the next chain's approach starts from there.
  std::optional<CVector3d> previousChainEnd;
  std::map<CEntityKey, EntityList> fragGroups;
  std::map<CEntityKey, PendingFragGroup> pendingGroups;
  EntityList linkedFrags{false};
  // Source toolpaths whose last fragment has been linked.
  EntityList fullyLinkedSources{true};
};

class FragLinker {
public:
  // The plan builds its machining box set after constructing the linker: the linker keeps a reference to the
  // plan's member, never a copy.
  FragLinker(FragLinkerHost* host, CEntityDatabase* database, const std::shared_ptr<EvaBoxSet>& machiningModel,
             const CStepCriteria& stepCriteria);
  FragLinker(const FragLinker&) = delete;
  FragLinker& operator=(const FragLinker&) = delete;

  // The driver.
  void Run(const EntityList& orderedKeys, const EvaFragAdjacency* adjacencyTree);
  void AddFrag(const CEntityKey& fragKey, const LinkRecord& record, CProgressScope& progress);
  void FinishChain(const LinkRecord& record, bool midway, CProgressScope& progress);
  double PendingFragLength();

  // What the linker reads, what it has written and where its chain stands.
  const LinkContext& Context() const { return context_; }
  const LinkOutput& Output() const { return output_; }
  const LinkChainState& Chain() const { return chain_; }

  void MarkFragLinked(EvaToolpathFrag& frag);
  void StoreRetractLink(EntityList& keys, const CVector3d& P, const CVector3d& Q);

  // The rapids of a chain: the approach down to a lead's start and the retract up from a lead's end.
  RapidChain BuildRapidPath(double z, double s, const CVector3d& P, bool useHome);
  void EmitApproachRapid(double z, double s, const CVector3d& P, CProgressScope& progress);
  void EmitRetractRapid(double z, double s, const CVector3d& P, bool midway, CProgressScope& progress);

  // The chain start and end, and the links between fragments.
  CEntityKey StartChain(CEntityKey fragKey, const LinkRecord& record, CProgressScope& progress);
  CEntityKey EndChain(CEntityKey pendingKey, const LinkRecord& record, bool midway, CProgressScope& progress);
  CEntityKey LinkNext(CEntityKey pendingKey, CEntityKey fragKey, const LinkRecord& record, CProgressScope& progress);
  CEntityKey LinkByConnect(CEntityKey pendingKey, CEntityKey nextKey, const LinkRecord& record,
                           CProgressScope& progress);
  CEntityKey LinkFragPair(CEntityKey a, CEntityKey b, const LinkRecord& record, bool emitA, CProgressScope& progress);
  // The pair's moves in machining order once its leads and link are built: the from-fragment, trimmed where the
  // link's lead-out runs along it, the lead-outs, the link with its lead-in's moves, the lead-ins; returns the
  // to-fragment's key, trimmed where a lead-in runs along it.
  CEntityKey SpoolPairMoves(CEntityKey a, CEntityKey b, bool emitA, EvaToolpathFrag& EA, EvaToolpathFrag& EB,
                            CLinkMovementConnect& M, bool needLink, double outTrim, double inTrim,
                            const EntityList& outKeys, const EntityList& inKeys, CProgressScope& progress);
  // Lead-out, link and lead-in from one fragment to a position on another, or to a bare point (the top of a
  // ramp); the keys written, in machining order, go to result (the from-fragment first with includeFrom).
  void BuildLeadOutLinkLeadIn(EntityList& result, CEntityKey fromKey, const CToolpathFragEnd& fromEnd,
                              CEntityKey toKey, const CToolpathFragEnd& toPosition, double height,
                              const LinkRecord& record, bool includeFrom, CProgressScope& progress);
  void BuildLeadOutAndLinkToPoint(EntityList& result, CEntityKey fromKey, const CVector3d& target,
                                  const LinkRecord& record, bool includeFrom, CProgressScope& progress);
  // Entries and links of closed profiles; they come with the profile links.
  CEntityKey EnterFirstFrag(CEntityKey fragKey, const LinkRecord& record, CProgressScope& progress);
  CEntityKey LinkToNextFrag(CEntityKey pendingKey, CEntityKey fragKey, const LinkRecord& record,
                            CProgressScope& progress);

  // The stay-on-surface link of this linker.
  SurfaceLink Surface();

  // Ramp entries into closed frags.
  bool PlaceHelix(EvaTessToolpathAreaClear* area, CEntityKey fragKey, CVector2d& centre, double& radius, bool& sense);
  CEntityKey WriteHelixRamp(const CHelixRamp& helix, double drop);
  CEntityKey WriteProfileRamp(const EvaToolpathFrag& frag, const CProfileRamp& ramp);
  void LinkToHelixRamp(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record, CHelixRamp& helix,
                       CEntityKey& rampKey, bool includeFrom, CProgressScope& progress);
  void LinkToProfileRamp(EntityList& result, CEntityKey fromKey, CEntityKey toKey, bool reverse,
                         const LinkRecord& record, CEntityKey& rampKey, bool includeFrom, CProgressScope& progress);
  void LinkToRampTop(CEntityKey fromKey, const CVector3d& Q, const CVector2d& C, double r, bool s,
                     const LinkRecord& record, bool includeFrom, CProgressScope& progress);

  // The profile link branches for a closed next frag.
  CEntityKey LinkIntoProfileOnSurface(CEntityKey fromKey, CEntityKey toKey, LinkRecord& record, bool bypassSearch,
                                      bool spoolFrom, CProgressScope& progress);
  CEntityKey LinkIntoProfile(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record, CProgressScope& progress);
  CEntityKey RampIntoProfile(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record, CProgressScope& progress);
  CEntityKey LinkIntoProfileWithRamp(CEntityKey fromKey, CEntityKey toKey, const LinkRecord& record,
                                     CProgressScope& progress);
  void LinkToRampStart(CEntityKey fromKey, CEntityKey R, bool rampElsewhere, const LinkRecord& record, bool helixFits,
                       CHelixRamp& helix, CEntityKey& rampKey, bool includeFrom, bool bypassSearch,
                       CProgressScope& progress);
  // The frag to ramp on for closed frag T: T itself when a helix fits beside its start, else the profile
  // ramp's frag.
  CEntityKey ChooseRamp(CEntityKey F, CEntityKey T, CHelixRamp& helix, bool& helixFits);
  // The surface link from the frag a small profile's ramp ran on to the small profile.
  void JoinRampFrag(CEntityKey R, CEntityKey T, double height, CProgressScope& progress);

  // The builder of this linker's leads.
  LeadBuilder Leads();

  // The horizontal lead-out of a horizontal-area fragment; false when it has none or it wrote nothing.
  bool HorizontalAreaLeadOut(EvaToolpathFrag& frag, const LinkRecord& record, EntityList& keys, double& trim,
                             CVector3d& end, CProgressScope& progress);
  // The moves along the stretch a movement's lead-out ran along (its lead curve or the fragment).
  void WriteLeadOutAlongFrag(ToolpathBuilder& builder, EvaToolpathFrag& frag, CLinkMovementConnect& m);
  // A link that stays down: up to `top` over E first, then a curl link to the target, split into toolpaths.
  void CurlLinkFrom(ToolpathBuilder& builder, CVector3d E, const CVector3d& target, double top, EntityList& keys);

  // The plain vertical lead-in onto the fragment's start (or lead-out off its end) as its own toolpath, added to
  // `keys` (an empty one only when `keepEmpty`, as key 0); `point` becomes the lead's far end.
  void PlainVerticalLead(bool leadIn, EvaToolpathFrag& frag, const LinkRecord& record, CVector3d& point,
                         EntityList& keys, bool keepEmpty);
  // The ramp down the fragment's own track from the ramp height offset above its start, with the vertical
  // lead-in onto its top; the lead-in and the ramp go to inKeys, inPoint becomes the lead-in's start.
  CEntityKey RampDownOnto(EvaToolpathFrag& frag, const LinkRecord& record, CVector3d& inPoint, EntityList& inKeys);

private:
  // Tests set a chain's state and drive the context and the output directly.
  friend struct FragLinkerProbe;

  // Skips a fragment (it counts as handled); reported to "InaccessiblePasses" when asked.
  void SkipFrag(EvaToolpathFrag& frag, const LinkRecord& record, bool report);
  bool SmallSourceProfile(const EvaToolpathFrag& frag) const;
  void EmitRapid(const RapidChain& chain, bool reverse, std::int32_t type, CProgressScope& progress);

  FragLinkerHost* host_;
  CEntityDatabase* database_;
  LinkContext context_;
  LinkOutput output_;
  LinkChainState chain_;
  RampFragSearch rampSearch_;
};

// A fresh builder as the linker sets them up.
void SetUpLinkerBuilder(ToolpathBuilder& builder, const ToolpathBuilderParameters& parameters);
