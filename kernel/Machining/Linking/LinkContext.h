#pragma once
// What every part of the fragment linker reads and none of them changes while it links: the linking plan and its
// values, the database and the machining model, the cutter offsets and builder settings taken from the plan, and
// what a run finds of its frags (their toolpaths and box, the safe height, the area-clearance levels), with the
// questions asked of them. The linker sets it up as it is made and as a run or a chain starts, and marks the
// levels it has finished; its leads, its links and the link movements read it by const&.

#include <cstdint>
#include <memory>

#include "Database/Lists.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Geometry/Box3f.h"
#include "Geometry/Curves/StepCriteria.h"
#include "Machining/CutterQueries/AreaClearToolpathSet.h"
#include "Machining/Linking/LinkMovementBase.h"
#include "Machining/Linking/LinkSettings.h"
#include "Machining/Linking/LinkerHost.h"
#include "Machining/Ordering/FragLinkEntry.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"

class CEntityDatabase;
class CLinkMovementConnect;
class EvaBoxSet;
class EvaFragAdjacency;
class EvaTessToolpathAreaClear;
class EvaToolpathFrag;
struct LinkConnectOptions;

// The movement's record of a link record.
LinkMovementRecord MovementRecordOf(const LinkRecord& record);

// A fragment's evaluator, without rotation; a key that names no fragment fails with the holder's type error.
EvaluatorHolder<EvaToolpathFrag> OpenLinkerFrag(CEntityDatabase* database, CEntityKey key);

class LinkContext : public LinkToolpathLevels {
public:
  // The machining box set is built after the linker is made: the context keeps a reference to the plan's
  // holder of it, never a copy.
  LinkContext(const FragLinkerHost* host, CEntityDatabase* database, const std::shared_ptr<EvaBoxSet>& machiningModel,
              const CStepCriteria& stepCriteria);

  // A run's frags in machining order: their source toolpaths and box, and for area passes the area-clearance
  // levels the links keep clear of.
  void StartRun(const EntityList& orderedFrags, const EvaFragAdjacency* adjacencyTree);
  // The safe height as a chain starts: the plan's Z clearance, or the clearance over the surfaces' top.
  void ComputeSafeZ();
  // Marks the area-clearance level of a source toolpath whose last frag has been linked.
  void MarkLevelLinked(CEntityKey source);
  // The area-clear level of a frag's source toolpath; null when the run has none for it.
  EvaTessToolpathAreaClear* AreaOfFrag(const EvaToolpathFrag& frag);

  // The plan and its values.
  const FragLinkerHost* Host() const { return host_; }
  const LinkParameters& Link() const { return host_->link; }
  const LinkerParameters& Linker() const { return host_->linker; }
  std::int32_t PassKind() const { return host_->passKind; }
  bool IsAreaPassKind() const;
  CEntityDatabase* Database() const { return database_; }
  const CStepCriteria& StepCriteria() const { return stepCriteria_; }
  // The plan cutter's Z offset, the link cutter's clearance over the part and the profile links' clearance.
  float ToolThicknessZ() const { return toolThicknessZ_; }
  float LinkClearance() const { return linkClearance_; }
  float ProfileLinkClearance() const { return profileLinkClearance_; }
  // How far above a frag's level its profile ramp starts.
  float RampStartOffset() const { return rampStartOffset_; }
  const ToolpathBuilderParameters& PlainBuilderParameters() const { return plainBuilderParameters_; }
  const ToolpathBuilderParameters& ThinningParameters() const { return thinningParameters_; }

  // What the run found.
  double SafeZ() const { return safeZ_; }
  const CBox3f& SourceBox() const { return sourceBox_; }
  const EntityList& SourceToolpaths() const { return sourceToolpaths_; }
  const EvaFragAdjacency* AdjacencyTree() const { return adjacencyTree_; }
  const CAreaClearToolpathSet& AreaClearData() const { return areaClearData_; }
  const LinkLevelSet& Levels() const { return linkLevels_; }
  // The machining model's height where no surface lies under the tool.
  float ReferenceHeight() const;
  // A ramp's top no higher than its lead-in can start under the safe height, nor below the frag's level.
  double RampTopUnderSafeZ(double height, double levelZ) const;
  // The Z of a frag's level, or of its start for frags of other toolpaths.
  static double FragLevelZ(const EvaToolpathFrag& frag);
  // Two area-clearance toolpaths one of which the adjacency puts right before or after the other.
  bool AreRelatedAreaToolpaths(CEntityKey a, CEntityKey b) const;

  // The leads.
  // The ramp angle of a lead-in and the lift angle of a lead-out: the plan's angles on planar fragments, the
  // fragment's own slope at that end on others.
  double LeadInRampAngle(const EvaToolpathFrag& frag) const;
  double LeadOutLiftAngle(const EvaToolpathFrag& frag) const;
  // The horizontal lead radius at a fragment: area passes lead horizontally only off area toolpaths.
  double HorizontalLeadRadius(const EvaToolpathFrag& frag, double radius) const;
  // A lead's trim that cannot be applied to an open fragment: above the allowed trimming or its whole length.
  bool LeadTrimTooLong(const EvaToolpathFrag& frag, const CEntityKey& curveKey, double trim) const;
  // A link-movement lead's trim the fragment (or the lead curve it ran along) can take.
  bool LeadTrimAllowed(const EvaToolpathFrag& frag, const CEntityKey& curveKey, double trim) const;

  // The movements.
  // The movement every lead and link of a chain start, chain end and pair link is planned in.
  std::unique_ptr<CLinkMovementConnect> LeadMovement(const LinkRecord& record) const;
  // The movement of the lead-out, link and lead-in builds.
  std::unique_ptr<CLinkMovementConnect> LeadLinkLeadMovement(const LinkRecord& record) const;
  // The link options both lead movements share.
  LinkConnectOptions LeadConnectOptions() const;
  // A plan-cutter movement of a blank kind-1 record for height searches from startHeight.
  std::unique_ptr<CLinkMovementConnect> PlanCutterProbe(double startHeight, const LinkLevelSet* levels) const;

  // What the link movements read of the run.
  double GetToolpathTopZ(std::int32_t sourceKey, float offset) const override;
  const LinkLevelSet* GetLinkToolBoxSet() const override;
  double LinkSafeHeight() const override { return safeZ_; }

private:
  // The area-clearance levels of the run's frags, each with the height range up to the level after it.
  void TakeAreaLevels(const EntityList& orderedFrags);

  const FragLinkerHost* host_;
  CEntityDatabase* database_;
  const std::shared_ptr<EvaBoxSet>* machiningModel_;
  CStepCriteria stepCriteria_;
  float toolThicknessZ_ = 0.0f;
  float linkClearance_ = 0.0f;
  float profileLinkClearance_ = 0.0f;
  float rampStartOffset_ = 0.0f;
  ToolpathBuilderParameters plainBuilderParameters_;
  ToolpathBuilderParameters thinningParameters_;
  double safeZ_ = 0.0;
  CBox3f sourceBox_;
  EntityList sourceToolpaths_{true};
  const EvaFragAdjacency* adjacencyTree_ = nullptr;
  CAreaClearToolpathSet areaClearData_;
  LinkLevelSet linkLevels_;
};
