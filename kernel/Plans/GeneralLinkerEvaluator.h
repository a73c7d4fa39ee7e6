#pragma once
// The one evaluator of every linking plan: takes the frags of its passes plan, refurbishes them, orders them
// cluster by cluster, links them with Z clearances after the maximum cutting distance and stores the linked
// toolpath in the plan's Toolpath collection. The refurbish and order stages read it as their stage host, the
// link movements as their link settings.

#include <cstdint>
#include <optional>
#include <vector>

#include "Database/Lists.h"
#include "Geometry/Coordinates.h"
#include "Geometry/Quaternion.h"
#include "Machining/FragLinkEntry.h"
#include "Machining/FragStageHost.h"
#include "Machining/LinkSettings.h"
#include "Plans/MachiningBaseEvaluators.h"

class EvaFragAdjacency;

// The pass kind of a passes plan type (0 waterline ... 13 drilling cycle, -1 any other type).
int PassKindOfPlanType(std::int32_t planType);

class EvaGeneralLinkerPlan : public EvaMachiningBasePlan, public FragStageHost, public LinkSettings {
public:
  EvaGeneralLinkerPlan(CEntityDatabase* database, const CEntityKey& key, const CPlanRecord* record);
  ~EvaGeneralLinkerPlan() override;

  bool Execute(CPlanProgress* progress) override;

  // The stages of Execute, in order.
  void SetupStage(CProgressScope& stage);
  void RefurbishStage(CProgressScope& stage);
  void OrderStage(CProgressScope& stage);
  void OrderDrillingFrags();
  void LinkStage(CProgressScope& parent);

  // (current x, current y, LinkSafeZ) turned back out of the tool orientation.
  CVector3d OrdererStartPoint() const;
  // Adds a pass the linker leaves out to the InaccessiblePasses output.
  void AddInaccessiblePass(const CEntityKey& pass);
  CVector2d NearestExtensionBoundaryPoint(const CVector2d& point);
  bool IsNearTrimBoundary(const CVector2d& point);

  // FragStageHost.
  CEntityDatabase* StageDatabase() const override { return GetDatabase(); }
  const FragStageOptions& StageOptions() const override { return stageOptions_; }
  CVector3d CurrentPosition() const override { return OrdererStartPoint(); }
  EvaToolBoxFrags* FragToolBoxSet() const override { return nullptr; }

  // LinkSettings.
  CEntityDatabase* Database() const override { return GetDatabase(); }
  const CCutterShape& PlanCutter() const override { return cutter; }
  const CCutterShape& LinkCutter() const override { return clearanceCutter_; }
  CCutterLocation DropPlanCutter(const CCutterLocation& from) const override;
  CCutterLocation DropLinkCutterOnSurfaces(const CCutterLocation& from) const override;
  double SurfaceRampTangentFactor() const override { return tangentFactor_; }

  const EntityList& Frags() const { return frags_; }
  const std::vector<FragLinkEntry>& LinkEntries() const { return linkEntries_; }
  int PassKind() const { return passKind; }
  CEntityKey PassesCollection() const { return passesCollection_; }

private:
  void LoadLinkSettings();
  void LoadProfileLinkSettings();
  void CollectInitialFrags();
  bool IsAreaKind() const;
  bool ToolDiffersFromRootPlan(const CEntityKey& root);
  CQuaternion ToolOrientation();

  EntityList frags_{false};
  EvaluatorHolder<EvaFragAdjacency> adjacency_;
  std::vector<FragLinkEntry> linkEntries_;
  CEntityKey passesPlan_;
  CEntityKey passesCollection_;
  CEntityKey adjacencyKey_;
  FragStageOptions stageOptions_;
  CCutterShape clearanceCutter_;
  bool noOffset_ = false;
  bool useModelBox_ = false;
  bool directionStyleOne_ = false;
  bool directionStyleDownMilling_ = false;
  double holderThickness_ = 0.0;
  double tangentFactor_ = 0.0;
  double safeZ_ = 0.0;
  double fixedAngle_ = 0.0;
  CQuaternion orientation_;
  CVector2d current_{0.0, 0.0};
  std::optional<LinkSettingsOnBoxSet> drops_;
};

// Registers the linking evaluator for the thirteen linking plan types.
void RegisterGeneralLinkerEvaluator();
