#include "Plans/Boundaries/DetectTopCurvesPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/GeometryBase.h"
#include "Plans/Boundaries/PlanRecordVersion.h"
#include "Plans/Loading/DetectTopSurfacesPlan.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBase.h"
#include "Runtime/Ids.h"

namespace {

// Which status test an entity faces and what it gives when it passes (or has no test).
enum class Test { None, Iges, ToolMaker, Gaxo };
enum class Action { Nothing, Select, CollectAndSelect, CollectOnly, Subfigure, CollectThenSelectOnPass, SelectUnread };

struct CurveRule {
  Test test;
  Action action;
};

CurveRule RuleOf(std::int32_t type) {
  switch (type) {
    case 100: case 104: case 106: case 110: case 112: case 126: return {Test::Iges, Action::Select};
    case 102: case 130: case 142: return {Test::Iges, Action::CollectAndSelect};
    case 108: case 120: case 122: case 143: case 144: return {Test::Iges, Action::CollectOnly};
    case 408: return {Test::Iges, Action::Subfigure};
    case 1002: case 1008: case 1010: case 1011: case 1013: case 1024: return {Test::ToolMaker, Action::CollectAndSelect};
    case 1100: return {Test::None, Action::CollectOnly};
    case 2001: return {Test::None, Action::CollectOnly};
    case 2006: case 2007: case 2008: case 2013: case 2014: case 2018: case 2020: case 2023: case 2027: case 2032:
    case 2037: case 2054: case 2058: case 2098:
      return {Test::Gaxo, Action::CollectThenSelectOnPass};
    case 8100: case 8112: return {Test::None, Action::SelectUnread};
    case 8141: case 8142: return {Test::None, Action::CollectAndSelect};
    case 8143: return {Test::None, Action::CollectOnly};
    default: return {Test::None, Action::Nothing};
  }
}

bool Passes(Test test, const CTopSurfaceFacts& facts, bool includeHidden, bool includeDependent) {
  switch (test) {
    case Test::Iges:
    case Test::Gaxo: return PassesTopStatusTest(facts, includeHidden, includeDependent);
    case Test::ToolMaker: return includeHidden || facts.visible;
    default: return true;
  }
}

}  // namespace

CDetectTopCurvesPlan::CDetectTopCurvesPlan() : CPlanBase(kTypeNumber) { DeclareTopSelectionParameters(*this); }

void CDetectTopCurvesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CDetectTopCurvesPlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, kClassVersion);
  CPlanBase::Read(archive);
}

bool CDetectTopCurvesPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Geometry, CollectionType::Entity);
}

void EvaDetectTopCurvesPlan::ClassifyEntity(CEntityKey key, EntityList& referenced, EntityList& curves,
                                            bool includeHidden, bool includeDependent, const IntList& levels) {
  CEntityDatabase* database = GetDatabase();
  if (!IsOnListedLevel(database, key, levels)) return;
  const std::int32_t type = database->GetEntityTypeNumber(key);
  const CurveRule rule = RuleOf(type);
  if (rule.action == Action::Nothing) return;
  if (rule.action == Action::SelectUnread) {
    curves.Append(key);
    return;
  }
  if (rule.action == Action::Subfigure && includeDependent) return;
  CTopSurfaceFacts facts;
  EntityList dependents(false);
  {
    CEntityHolderR<CEntityBase> entity(database, key, true);
    if (rule.test != Test::None) {
      // A type whose reader is not installed cannot be judged, so it contributes nothing.
      const TopSurfaceFactReader reader = FindTopSurfaceFactReader(type);
      if (!reader) return;
      reader(*entity, facts);
    }
    entity->AddDependents(dependents);
  }
  if (rule.action == Action::Subfigure) {
    if (!PassesTopStatusTest(facts, includeHidden, false)) return;
    for (CEntityKey member : facts.members) ClassifyEntity(member, referenced, curves, includeHidden, true, levels);
    return;
  }
  const bool passes = Passes(rule.test, facts, includeHidden, includeDependent);
  const auto collect = [&] {
    for (CEntityKey dependent : dependents) referenced.Append(dependent);
  };
  switch (rule.action) {
    case Action::Select:
      if (passes) curves.Append(key);
      break;
    case Action::CollectAndSelect:
      if (passes) collect(), curves.Append(key);
      break;
    case Action::CollectOnly:
      if (passes) collect();
      break;
    case Action::CollectThenSelectOnPass:
      collect();
      if (passes) curves.Append(key);
      break;
    default: break;
  }
}

bool EvaDetectTopCurvesPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const EntityList members = GetInputPlanOutputMembers(ParameterId::Entities, ParameterId::Geometry);
  EntityList referenced(false), curves(false);
  bool includeHidden = false, includeDependent = false;
  GetParameter(ParameterId::IncludeHiddenGeometry, includeHidden);
  GetParameter(ParameterId::IncludePhysicallyDependentGeometry, includeDependent);
  IntList levels(true);
  GetListParameter(ParameterId::IncludeGeometryLevels, levels);
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    const CEntityKey key = members[i];
    if (database->GetEntityTypeNumber(key) != 0)
      ClassifyEntity(key, referenced, curves, includeHidden, includeDependent, levels);
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  SortUniqueKeys(curves);
  for (CEntityKey key : referenced) curves.RemoveSortedEqual(key);
  CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ParameterId::Geometry), true);
  for (CEntityKey key : curves) output->Add(key);
  return true;
}

CConvertPCurveToTopCurvePlan::CConvertPCurveToTopCurvePlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Tessellations, PlanLinkKind::Dependency);
}

void CConvertPCurveToTopCurvePlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CConvertPCurveToTopCurvePlan::Read(EntityArchive& archive) {
  ReadPlanRecordVersion(archive, kClassVersion);
  CPlanBase::Read(archive);
}

bool CConvertPCurveToTopCurvePlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Geometry, CollectionType::Entity);
}

bool EvaConvertPCurveToTopCurvePlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey input;
  GetParameter(ParameterId::Tessellations, input);
  EntityList members;
  {
    const CEntityHolderR<CPlanBase> plan(database, input, true);
    const CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
    members = collection->members;
  }
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    const std::int32_t type = database->GetEntityTypeNumber(members[i]);
    // Trimmed filled and broken trimmed triangulations, triangulated and bad triangulated surfaces.
    if (type == 5032 || type == 5042 || type == 5045 || type == 5046) {
      CEntityKey source;
      {
        const CTypedDtbObjectPtrR<CTessGeometryBase> tessellation(database, members[i], true);
        source = tessellation->sourceKey;
      }
      if (source.IsNull()) ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 110, MessageId::RecordNotOfExpectedType);
      EntityList curves(false);
      {
        const CTypedDtbObjectPtrR<CGeometryBase> geometry(database, source, true);
        geometry->AddBoundaryKeys(curves);
      }
      AddListToPrimaryOutput(curves);
    }
    if (progress) progress->SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
  return true;
}
