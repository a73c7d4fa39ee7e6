#pragma once
// The one evaluator of every linking plan: takes the frags of its passes plan, refurbishes them, orders them
// cluster by cluster, links them with Z clearances after the maximum cutting distance and stores the linked
// toolpath in the plan's Toolpath collection. It reads the plan's values once, into the LinkingOptions it is made
// of; the refurbish and order stages read it as their stage host, the frag linker and the link movements as their
// linker host.

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Machining/Ordering/FragLinkEntry.h"
#include "Machining/Ordering/FragStageHost.h"
#include "Machining/Linking/LinkSettings.h"
#include "Machining/Linking/LinkerHost.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"

class EvaFragAdjacency;
class FragClusterRegions;
class FragLinker;

// The frags of one cluster, machined together; the clusters are ordered one after another.
struct FragCluster {
  EntityList frags{false};
  bool ordered = false;
  int region = -1;  // of the pre-order's regions; -1 for the cluster of every frag
};

// The pass kind of a passes plan type (0 waterline ... 13 drilling cycle, -1 any other type).
int PassKindOfPlanType(std::int32_t planType);

class EvaGeneralLinkerPlan : public EvaMachiningBasePlan, public FragStageHost, public FragLinkerHost {
public:
  EvaGeneralLinkerPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaGeneralLinkerPlan() override;

  bool Execute(CPlanProgress* progress) override;

  // The stages of Execute, in order.
  void SetupStage(CProgressScope& stage);
  void RefurbishStage(CProgressScope& stage);
  void OrderStage(CProgressScope& stage);
  void OrderDrillingFrags();
  // Builds the machining box set over the passes, widened by the leads and the link cutter, up to 0.25 of `run`.
  void BuildLinkBoxSet(CProgressScope& run);
  // Takes protected surfaces other than the machined ones as the protected-surface box set, with the clearance
  // cutter; false when there are none.
  bool OpenProtectedSurfaces();
  void LinkStage(CProgressScope& parent);

  // The clusters of the frag list: one holding every frag, or with the pre-order one per swept region that a
  // frag starts in (or lies nearest to).
  std::vector<FragCluster> BuildClusters(CProgressScope& progress);
  // The unordered cluster to machine next: the last one left, else the one whose region's outlines come
  // nearest the current point; -1 when none qualifies.
  int ChooseNextCluster(const std::vector<FragCluster>& clusters, int orderedCount) const;
  // Orders the next cluster into `ordered`; false once the last cluster is done.
  bool OrderClusters(std::vector<FragCluster>& clusters, int& orderedCount, EntityList& ordered,
                     CProgressScope& progress);

  // (current x, current y, LinkSafeZ) turned back out of the tool orientation.
  CVector3d OrdererStartPoint() const;

  // FragLinkerHost.
  double SurfacesTopZ(const CRotationAngles& rotation) const override;
  void TrimPassesToBoundaries(const EntityList& keys, CProgressScope& progress) override;
  // Adds a pass the linker leaves out to the InaccessiblePasses output.
  void AddInaccessiblePass(CEntityKey pass) override;
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& point) const override;
  bool IsNearTrimBoundary(const CVector2d& point) const override;

  // FragStageHost.
  CEntityDatabase* StageDatabase() const override { return GetDatabase(); }
  const LinkingOptions& StageOptions() const override { return *this; }
  CVector3d CurrentPosition() const override { return OrdererStartPoint(); }
  EvaToolBoxFrags* FragToolBoxSet() const override { return fragsBoxSet_.get(); }
  // The pre-order's regions of the last BuildClusters; null before it.
  const FragClusterRegions* ClusterRegions() const { return regions_.get(); }

  // LinkSettings.
  CEntityDatabase* Database() const override { return GetDatabase(); }
  const CCutterShape& PlanCutter() const override { return cutter; }
  const CCutterShape& LinkCutter() const override { return clearanceCutter_; }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override;
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override;
  double SurfaceRampTangentFactor() const override { return surfaceRampTangentFactor_; }

  const EntityList& Frags() const { return frags_; }
  const std::vector<FragLinkEntry>& LinkEntries() const { return linkEntries_; }
  FragLinker& Linker() { return *linker_; }
  // The Z clearances the link stage made before frags, by frag index.
  const std::vector<int>& ClearancesBefore() const { return clearancesBefore_; }
  int PassKind() const { return passKind; }
  CEntityKey PassesCollection() const { return passesCollection_; }

private:
  void LoadLinkSettings();
  void LoadProfileLinkSettings();
  void LoadLinkerParameters();
  void CollectInitialFrags();
  // Waterline frags level by level through the adjacency, every other level reversed.
  void CollectFragsByLevel(const EntityList& members, bool reverse);
  // The machining model's box in the tool's frame.
  CBox3f ModelBox() const;
  // The tool box over a boundary output of a plan, made on first use (empty without the output).
  ToolBoxSet* BoundarySetOf(std::unique_ptr<EvaToolBoxFrags>& set, const CEntityKey& plan, ParameterId output) const;
  bool IsAreaKind() const;
  bool ToolDiffersFromRootPlan(const CEntityKey& root);
  CQuaternion ToolOrientation();

  EntityList frags_{false};
  EvaluatorHolder<EvaFragAdjacency> adjacency_;
  std::vector<FragLinkEntry> linkEntries_;
  CEntityKey passesPlan_;
  CEntityKey surfacesPlan_;
  CEntityKey passesCollection_;
  CEntityKey adjacencyKey_;
  CCutterShape clearanceCutter_;
  bool useModelBox_ = false;
  bool directionStyleOne_ = false;
  double toolHolderThickness_ = 0.0;
  double surfaceRampTangentFactor_ = 0.0;
  CQuaternion orientation_;
  CRotationAngles toolAngles_;
  CVector2d current_{0.0, 0.0};
  std::optional<LinkSettingsOnBoxSet> drops_;
  std::unique_ptr<EvaToolBoxFrags> fragsBoxSet_;
  std::unique_ptr<FragClusterRegions> regions_;
  CEntityKey rootPassesPlan_;
  double coreRoughingTrimOffset_ = 0.0;
  mutable std::unique_ptr<EvaToolBoxFrags> extensionBoundaries_, trimBoundarySet_;
  // The machining model as the linker holds it; the evaluator's holder owns it.
  std::shared_ptr<EvaBoxSet> modelShared_;
  std::unique_ptr<FragLinker> linker_;
  std::vector<int> clearancesBefore_;
};

// Registers the linking evaluator for the thirteen linking plan types.
void RegisterGeneralLinkerEvaluator();
