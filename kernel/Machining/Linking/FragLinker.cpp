#include "Machining/Linking/FragLinker.h"

#include <cmath>

#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/Linking/LeadBuilder.h"
#include "Machining/Linking/LinkMovementConnect.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragAdjacencyTree.h"
#include "Machining/Linking/RampSteps.h"
#include "Machining/Linking/StayOnSurfacePath.h"
#include "Machining/Linking/SurfaceLink.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBoundary.h"
#include "Runtime/StopPoll.h"
#include "Runtime/Ids.h"

namespace {

bool IsAreaKind(std::int32_t kind) {
  return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::HorizontalArea ||
         kind == LinkPassKind::CoreRoughing;
}

bool IsKind6Or12(std::int32_t kind) { return kind == LinkPassKind::AreaClearance || kind == LinkPassKind::CoreRoughing; }

}  // namespace

EvaluatorHolder<EvaToolpathFrag> OpenLinkerFrag(CEntityDatabase* database, CEntityKey key) {
  EvaluatorHolder<EvaToolpathFrag> frag;
  frag.Assign(CreateTessEvaluator(database, key, CQuaternion(0, 0, 0, 1), 0));
  return frag;
}

void SetUpLinkerBuilder(ToolpathBuilder& builder, const ToolpathBuilderParameters& parameters) {
  builder.Setup(parameters, 0, double(0.0003f));
}

int FragLinker::RampStepCount(double zFrom, double zTo, float step) { return ::RampStepCount(zFrom, zTo, step); }

FragLinker::FragLinker(FragLinkerHost* evaluator_, CEntityDatabase* database_,
                       const std::shared_ptr<EvaBoxSet>& machiningModel_, const CStepCriteria& stepCriteria_)
    : machiningModel(&machiningModel_), stepCriteria(stepCriteria_), database(database_), evaluator(evaluator_) {
  plainBuilderParameters = ToolpathBuilderParameters();
  thinningParameters = ToolpathBuilderParameters();
  emittedLength = 0.0;
  previousLinked = false;
  const LinkParameters& link = evaluator->link;
  const LinkerParameters& own = evaluator->linker;
  const std::int32_t kind = evaluator->passKind;
  if (kind == LinkPassKind::Waterline || IsKind6Or12(kind)) {
    rampStartOffset = static_cast<float>(double(link.rampHeightOffset) + own.passesStepdown);
  } else {
    rampStartOffset = 0.0f;
  }
  toolThicknessZ = static_cast<float>(own.toolThicknessZ);
  linkClearance =
      static_cast<float>(double(link.linkMinThinningTolerance) + link.linkClearSurfaceBy + own.toolThicknessZ);
  if (IsKind6Or12(kind)) {
    const float t = static_cast<float>(double(link.rampHeightOffset) + double(link.linkMinThinningTolerance) +
                                       link.linkClearSurfaceBy + own.passesStepdown);
    profileLinkClearance = static_cast<float>(own.toolThicknessZ + double(t));
  } else {
    profileLinkClearance = linkClearance;
  }
  thinningParameters.thinCurveTolerance = own.thinCurveTolerance;
  thinningParameters.cosAngleTolerance = std::cos(DegreesToRadians(own.thinAngleTolerance));
  thinningParameters.thinningMode = 1;
}

bool FragLinker::IsAreaPassKind() const { return IsAreaKind(evaluator->passKind); }

float FragLinker::ReferenceHeight() const {
  const EvaBoxSet* model = machiningModel ? machiningModel->get() : nullptr;
  return model ? model->floorHeight : 0.0f;
}

void FragLinker::ComputeSafeZ() {
  const LinkerParameters& own = evaluator->linker;
  safeZ = own.linkZClearance;
  const CRotationAngles rotation(DegreesToRadians(own.toolARotation), DegreesToRadians(own.toolBRotation),
                                 DegreesToRadians(own.toolCRotation));
  const double h = evaluator->SurfacesTopZ(rotation) + evaluator->link.linkClearSurfaceBy;
  if (safeZ < h) safeZ = h;
}

double FragLinker::RampTopUnderSafeZ(double height, double levelZ) const {
  // The level above the first one is the stock's top, so the record's height may lie above the safe height;
  // above that height there is nothing to ramp through, and the lead-in rises its own radius over the top.
  const double top = safeZ - evaluator->link.linkVerticalLeadInRadius;
  return height > top ? std::max(top, levelZ) : height;
}

double FragLinker::GetToolpathTopZ(std::int32_t sourceKey, float offset) const {
  CEntityKey key(sourceKey);
  if (adjacencyTree && adjacencyTree->Contains(key)) {
    const EntityList& listed = adjacencyTree->BeforeList(key);
    if (!listed.IsEmpty()) key = listed[0];
  }
  const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, key, true);
  float z = 0.0f;
  const CMsArrayView points = toolpath->points.View();
  if (points.planar) {
    z = static_cast<float>(points.offset);
  } else if (!toolpath->polylines.empty() && toolpath->polylines[0].count > 0) {
    CGridCCursor codes(toolpath->polylines[0]);
    z = points.Get(GridVal::Index(codes.GetVertex(0))).z;
  }
  return double(z) + double(offset);
}

const LinkLevelSet* FragLinker::GetLinkToolBoxSet() const {
  if (evaluator->passKind == LinkPassKind::HorizontalArea && !evaluator->passesAxiallyOffset) return nullptr;
  return linkLevels.entries.empty() ? nullptr : &linkLevels;
}

void FragLinker::Run(const EntityList& orderedKeys, const EvaFragAdjacency* tree) {
  orderedFrags.Clear();
  orderedIndex.clear();
  linkedSet.clear();
  rampFragEvaluators.clear();
  for (const CEntityKey key : orderedKeys) {
    orderedIndex.try_emplace(key, static_cast<std::size_t>(orderedFrags.GetCount()));
    orderedFrags.Append(key);
  }
  adjacencyTree = tree;
  previousChainEnd.reset();
  sourceToolpaths.Clear();
  for (const CEntityKey key : orderedFrags) {
    PollStop();
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database, key, true);
    sourceToolpaths.Add(frag->GetSourceKeyRef());
    const CTypedDtbObjectPtrR<CTessToolpath> source(database, frag->sourceKey, true);
    sourceBox.AddBox(source->box);
  }
  if (!IsAreaPassKind()) return;
  for (const CEntityKey key : orderedFrags) {
    PollStop();
    const CTypedDtbObjectPtrR<CToolpathFrag> frag(database, key, true);
    auto& group = fragGroups.try_emplace(frag->GetSourceKeyRef(), false).first->second;
    group.Add(key);
  }
  pendingGroups.clear();
  for (const auto& [source, group] : fragGroups) {
    PendingFragGroup& pending = pendingGroups[source];
    for (const CEntityKey key : group) pending.Add(key);
  }
  // The area-clear levels: every source toolpath with overshoot allowed, otherwise the frags' own toolpaths
  // until one of them turns out to carry no regions.
  EntityList levels(true);
  if (evaluator->linker.profileLinkAllowOvershoot) {
    levels = sourceToolpaths;
  } else {
    for (const CEntityKey key : orderedFrags) {
      const CTypedDtbObjectPtrR<CToolpathFrag> frag(database, key, true);
      levels.Add(frag->sourceKey);
      const CEntityKey greatest = levels[levels.GetCount() - 1];
      const CTypedDtbObjectPtrR<CTessToolpath> toolpath(database, greatest, true);
      const auto* area = dynamic_cast<const CTessToolpathHorizontalArea*>(toolpath.get());
      if (!area || area->regionPolylines.empty()) {
        levels = sourceToolpaths;
        break;
      }
    }
  }
  // Only area toolpaths have levels; passes of other toolpaths link without them.
  EntityList areaLevels(false);
  for (const CEntityKey key : levels) {
    const std::int32_t type = database->GetEntityTypeNumber(key);
    if (type == ToolpathType::AreaClear || type == ToolpathType::HorizontalArea || type == ToolpathType::CoreRoughing)
      areaLevels.Append(key);
  }
  levels = areaLevels;
  linkLevels.entries.clear();
  areaClearData = CAreaClearToolpathSet(database, levels, adjacencyTree, double(evaluator->link.profileLinkClearance));
  // Each level keeps the height range from its own Z up to the Z of the level that follows it.
  std::size_t pair = 0;
  for (std::size_t i = 0; i < areaClearData.evaluators.size(); ++i) {
    EvaTessToolpathAreaClear& area = *areaClearData.evaluators[i];
    const float z = area.horizontalArea ? static_cast<float>(area.horizontalArea->points.offset) : 0.0f;
    const CEntityKey k =
        areaClearData.waterlineKeys[static_cast<int>(i)].IsNull() ? areaClearData.keys[static_cast<int>(i)]
                                                                   : areaClearData.waterlineKeys[static_cast<int>(i)];
    const std::int32_t type = database->GetEntityTypeNumber(k);
    float next = areaClearData.topZ;
    if ((type == ToolpathType::AreaClear || type == ToolpathType::CoreRoughing) &&
        pair < areaClearData.levelPairs.size())
      next = areaClearData.levelPairs[pair++].nextZ;
    linkLevels.entries.push_back({&area, std::min(z, next), std::max(z, next), false});
  }
  linkLevels.topHeight = areaClearData.topZ;
}

bool FragLinker::SmallSourceProfile(const EvaToolpathFrag& frag) const {
  return !(frag.Frag().GetSourceProfileDiameter() > evaluator->linker.minProfileDiameter);
}

void FragLinker::SkipFrag(EvaToolpathFrag& frag, const LinkRecord& record, bool report) {
  MarkFragLinked(frag);
  if (report) evaluator->AddInaccessiblePass(*frag.Frag().GetKey());
  if (previousLinked && record.ExitMarker != currentLevel) currentLevel = record.ExitMarker;
  previousLinked = false;
  previousRecord = record;
}

void FragLinker::AddFrag(const CEntityKey& fragKey, const LinkRecord& record, CProgressScope& progress) {
  if (fragKey.IsNull()) {
    previousRecord = record;
    return;
  }
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database, fragKey);
  const std::int32_t kind = evaluator->passKind;
  const double minDiameter = evaluator->linker.minProfileDiameter;
  if (IsKind6Or12(kind) && evaluator->link.excludeFirstLevel && fragGroups.size() > 1 && adjacencyTree &&
      adjacencyTree->IsAfterSet(frag->Frag().GetSourceKeyRef(), sourceToolpaths)) {
    SkipFrag(*frag, record, false);
    return;
  }
  if ((record.Kind == 6 && SmallSourceProfile(*frag)) ||
      (kind == LinkPassKind::Waterline && !(frag->GetProfileDiameter(false) > minDiameter)) ||
      (pendingFrag.IsNull() && IsKind6Or12(kind) && record.Kind != 6 && SmallSourceProfile(*frag))) {
    SkipFrag(*frag, record, true);
    return;
  }
  if (!pendingFrag.IsNull()) {
    LinkRecord e = record;
    e.Height = RampTopUnderSafeZ(record.Height, FragLevelZ(*frag));
    if (!previousLinked) {
      e.ExitMarker = currentLevel;
      if (record.Kind == 3) {
        e = LinkRecord(2);
      } else if (record.Kind == 4 || record.Kind == 5) {
        e = LinkRecord(6);
        if (SmallSourceProfile(*frag)) {
          SkipFrag(*frag, record, true);
          return;
        }
      }
    }
    pendingFrag = LinkNext(pendingFrag, fragKey, e, progress);
  } else {
    ComputeSafeZ();
    pendingFrag = fragKey;
    LinkRecord entry = record;
    entry.Height = RampTopUnderSafeZ(record.Height, FragLevelZ(*frag));
    if (record.Kind == 5 || record.Kind == 6) {
      pendingFrag = EnterFirstFrag(pendingFrag, entry, progress);
    } else if (IsKind6Or12(kind) ||
               (kind == LinkPassKind::HorizontalArea && evaluator->link.rampHeightOffset > 0.0f)) {
      LinkRecord ramp(6);
      ramp.Height = entry.Height;
      pendingFrag = EnterFirstFrag(pendingFrag, ramp, progress);
    } else {
      pendingFrag = StartChain(pendingFrag, record, progress);
    }
  }
  MarkFragLinked(*frag);
  previousLinked = true;
  previousRecord = record;
  currentLevel = record.EntryMarker;
}

CEntityKey FragLinker::LinkNext(CEntityKey pendingKey, CEntityKey fragKey, const LinkRecord& record,
                                CProgressScope& progress) {
  const int kind = record.Kind;
  if (kind == 4 || kind == 5 || kind == 6) {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageProfileStage, 1.0f);
    return LinkToNextFrag(pendingKey, fragKey, record, stage);
  }
  CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::StageSpoolOtherStage, 1.0f);
  if (kind == 2) return LinkFragPair(pendingKey, fragKey, record, true, stage);
  return LinkByConnect(pendingKey, fragKey, record, stage);
}

void FragLinker::HandOver(CProgressScope& progress) {
  evaluator->TrimPassesToBoundaries(outputKeys, progress);
  outputKeys.Clear();
  outputCount = 0;
}

void FragLinker::FinishChain(const LinkRecord& record, bool midway, CProgressScope& progress) {
  if (!pendingFrag.IsNull()) pendingFrag = EndChain(pendingFrag, record, midway, progress);
  HandOver(progress);
}

double FragLinker::PendingFragLength() {
  if (pendingFrag.IsNull()) return 0.0;
  EvaluatorHolder<EvaToolpathFrag> frag = OpenLinkerFrag(database, pendingFrag);
  if (database->GetEntityTypeNumber(frag->Frag().sourceKey) == ToolpathType::Rapid) return 0.0;
  return frag->GetLength();
}

void FragLinker::GetGroupFrags(CEntityKey fragKey, EntityList& out) {
  const CTypedDtbObjectPtrR<CToolpathFrag> frag(database, fragKey, true);
  const auto it = fragGroups.find(frag->GetSourceKeyRef());
  if (it != fragGroups.end()) out.Union(it->second);
}

LeadBuilder FragLinker::Leads() { return LeadBuilder(*this); }

SurfaceLink FragLinker::Surface() { return SurfaceLink(*this); }

std::unique_ptr<CLinkMovementConnect> FragLinker::LeadMovement(const LinkRecord& record) const {
  LinkConnectOptions options = LeadConnectOptions();
  options.guideBlend = evaluator->link.linkSurfaceRampSmooth;
  options.dropFloor = sourceBox.zmin;
  auto m = std::make_unique<CLinkMovementConnect>(evaluator, GetLinkToolBoxSet(), &stepCriteria, MovementRecordOf(record),
                                                  options);
  m->SetToolpathLevels(this);
  return m;
}

std::unique_ptr<CLinkMovementConnect> FragLinker::PlanCutterProbe(double startHeight,
                                                                  const LinkLevelSet* levels) const {
  auto m = std::make_unique<CLinkMovementConnect>(evaluator, levels, &stepCriteria, 0, toolThicknessZ,
                                                  MovementRecordOf(LinkRecord(1)), startHeight, -1.0, false);
  m->SetToolpathLevels(this);
  return m;
}
