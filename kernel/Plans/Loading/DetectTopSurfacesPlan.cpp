/*
 * Picks the top surfaces from the members of the input plan's geometry. Execute sends each member
 * through ClassifyEntity, which maps its type number to a family, obtains facts from a registered
 * reader and sorts the key into plain or bounded candidates, while noting the entities it builds
 * on. Execute then removes those referenced keys from the plain candidates and writes both lists
 * to the output. The fact readers sit in one mutex-guarded table and must be registered before the
 * plan runs, since a type that needs one is otherwise left out.
 */
#include "Plans/Loading/DetectTopSurfacesPlan.h"

#include <algorithm>
#include <map>
#include <mutex>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// The family decides which filter applies in PassesTest and whether ClassifyEntity treats the
// entity as a surface or as a container of members.
enum class Family { None, Iges, ToolMaker, Gaxo, Tessellation, VdaPlain, VdaBounded, Subfigure };

// A bounded entity stays in the result even when another entity refers to it; a plain one is then
// removed.
struct TypeRule {
  Family family;
  bool bounded;
};

// Types not listed get Family::None and are ignored, so a new surface type needs an entry here as
// well as a fact reader. Type 128 gives a plain IGES surface, 143 a bounded one.
TypeRule RuleOf(std::int32_t type) {
  switch (type) {
    case 108: case 114: case 118: case 120: case 122: case 128: case 140: case 158:
    case 190: case 192: case 194: case 196: case 198:
      return {Family::Iges, false};
    case 143: case 144: return {Family::Iges, true};
    case 408: return {Family::Subfigure, false};
    case 1003: case 1004: case 1005: case 1006: case 1007: case 1012: case 1017: case 1025:
      return {Family::ToolMaker, false};
    case 1100: return {Family::ToolMaker, true};
    case 2002: case 2003: case 2004: case 2061: case 2071: case 2074: case 2076: case 2099:
      return {Family::Gaxo, false};
    case 2001: return {Family::Gaxo, true};
    case 5030: case 5032: case 5034: case 5038: case 5042: case 5043: case 5044: case 5045: case 5046:
      return {Family::Tessellation, false};
    case 8114: return {Family::VdaPlain, false};
    case 8143: return {Family::VdaBounded, true};
    default: return {Family::None, false};
  }
}

struct ReaderTable {
  std::mutex mutex;
  std::map<std::int32_t, TopSurfaceFactReader> readers;
};

// A function-local static is built on first use, so registration works even from another file's
// static initialiser.
ReaderTable& Readers() {
  static ReaderTable table;
  return table;
}

// The dependency filter reaches only the first three families. ToolMaker entities are judged by
// their visible flag alone, a tessellation by having no source entity, and bounded VDA surfaces
// always pass.
bool PassesTest(Family family, const CTopSurfaceFacts& facts, bool includeHidden, bool includeDependent) {
  switch (family) {
    case Family::Iges:
    case Family::Gaxo:
    case Family::Subfigure: return PassesTopStatusTest(facts, includeHidden, includeDependent);
    case Family::ToolMaker: return includeHidden || facts.visible;
    case Family::Tessellation: return facts.sourceKey.IsNull();
    default: return true;
  }
}

}  // namespace

// Returns a copy, so the caller runs the reader after the lock is released and a later
// registration cannot change it underneath.
TopSurfaceFactReader FindTopSurfaceFactReader(std::int32_t type) {
  ReaderTable& table = Readers();
  const std::lock_guard lock(table.mutex);
  const auto found = table.readers.find(type);
  return found == table.readers.end() ? TopSurfaceFactReader() : found->second;
}

void RegisterTopSurfaceFactReader(std::int32_t entityType, TopSurfaceFactReader reader) {
  ReaderTable& table = Readers();
  const std::lock_guard lock(table.mutex);
  table.readers[entityType] = std::move(reader);
}

// Both conditions must hold. Dependency 2 with blank status 0 passes; dependency 1 passes only
// with includeDependent, and a nonzero blank status only with includeHidden.
bool PassesTopStatusTest(const CTopSurfaceFacts& facts, bool includeHidden, bool includeDependent) {
  const bool independent = includeDependent || facts.dependency == 0 || facts.dependency == 2;
  return independent && (includeHidden || facts.blankStatus == 0);
}

// An entity without attributes counts as level 0, so the list {0, 5} keeps it and {5} drops it.
bool IsOnListedLevel(CEntityDatabase* database, CEntityKey key, const IntList& levels) {
  if (levels.IsEmpty()) return true;
  std::int32_t level = 0;
  {
    CEntityAttributesHolderR attributes(database, key, true);
    if (attributes) level = attributes->GetLevel();
  }
  const auto& values = levels.Elements();
  // Binary search is valid only on ordered values; an unsorted list is scanned instead.
  return levels.IsSorted() ? std::binary_search(values.begin(), values.end(), level)
                           : std::find(values.begin(), values.end(), level) != values.end();
}

void SortUniqueKeys(EntityList& keys) {
  if (keys.IsSorted()) return;
  std::vector<CEntityKey> elements = keys.Elements();
  std::sort(elements.begin(), elements.end());
  elements.erase(std::unique(elements.begin(), elements.end()), elements.end());
  // The new list is created as sorted and filled in ascending order, which later sorted removal
  // relies on. Keys 7, 3, 7 become 3, 7.
  keys = EntityList(true);
  for (CEntityKey key : elements) keys.Append(key);
}

void DeclareTopSelectionParameters(CPlanBase& plan) {
  plan.AddInput(ParameterId::Entities, PlanLinkKind::Dependency);
  plan.AddBoolParameter(ParameterId::IncludeHiddenGeometry, false);
  plan.AddBoolParameter(ParameterId::IncludePhysicallyDependentGeometry, false);
  // The default is an expression that takes the levels from the members of the input plan's
  // output, so by default the filter follows the input geometry.
  plan.AddParameter(ParameterId::IncludeGeometryLevels, CMacroType(CMacroType::Int, 0), QuantityKind::None,
                    u"GetLevels(GetCollectionMembers(GetPlanOutput(Entities(), 6806)))", u"true", u"true", 0);
}

CDetectTopSurfacesPlan::CDetectTopSurfacesPlan() : CPlanBase(kTypeNumber) { DeclareTopSelectionParameters(*this); }

void CDetectTopSurfacesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CDetectTopSurfacesPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CDetectTopSurfacesPlan::CreateOutputs(EvaPlan& evaluator) {
  CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::Geometry, CollectionType::Entity);
}

// Adds to the three lists and never removes, so the outcome does not depend on the order of the
// input; Execute resolves the references once all members are seen.
void EvaDetectTopSurfacesPlan::ClassifyEntity(CEntityKey key, EntityList& referenced, EntityList& plainSurfaces,
                                              EntityList& boundedSurfaces, bool includeHidden, bool includeDependent,
                                              const IntList& levels) {
  CEntityDatabase* database = GetDatabase();
  // An entity off the listed levels leaves before its references are recorded, so it does not keep
  // its base surface out of the result.
  if (!IsOnListedLevel(database, key, levels)) return;
  const TypeRule rule = RuleOf(database->GetEntityTypeNumber(key));
  if (rule.family == Family::None) return;
  EntityList& selected = rule.bounded ? boundedSurfaces : plainSurfaces;
  // Plain VDA surfaces need no facts and are taken without a registered reader.
  if (rule.family == Family::VdaPlain) {
    selected.Append(key);
    return;
  }
  // With dependent geometry included, instances are not expanded; their members count only where
  // the input lists them itself. This also stops the recursion below at a nested instance.
  if (rule.family == Family::Subfigure && includeDependent) return;
  CTopSurfaceFacts facts;
  {
    // The holder lives only in this block, so the entity is not held open while its members are
    // classified.
    CEntityHolderR<CEntityBase> entity(database, key, true);
    // A type whose reader is not installed cannot be judged, so it is not selected.
    const TopSurfaceFactReader reader = FindTopSurfaceFactReader(database->GetEntityTypeNumber(key));
    if (!reader) return;
    reader(*entity, facts);
  }
  if (rule.family == Family::Subfigure) {
    // The instance must itself be independent, and visible unless hidden geometry is included;
    // otherwise its members are not looked at.
    if (!PassesTopStatusTest(facts, includeHidden, false)) return;
    // Members are classified with includeDependent set to true, so a member with dependency 1
    // still passes. The level and hidden filters continue to apply to each one.
    for (CEntityKey member : facts.members)
      ClassifyEntity(member, referenced, plainSurfaces, boundedSurfaces, includeHidden, true, levels);
    return;
  }
  // References are recorded before the filter on purpose of the result: if a blanked type 143
  // surface builds on a type 128 one, the first is filtered out and the second is still removed as
  // referenced, so neither appears.
  for (CEntityKey base : facts.referenced) referenced.Append(base);
  if (PassesTest(rule.family, facts, includeHidden, includeDependent)) selected.Append(key);
}

bool EvaDetectTopSurfacesPlan::Execute(CPlanProgress*) {
  CEntityDatabase* database = GetDatabase();
  const EntityList members = GetInputPlanOutputMembers(ParameterId::Entities, ParameterId::Geometry);
  EntityList referenced, plainSurfaces, boundedSurfaces;
  bool includeHidden = false, includeDependent = false;
  GetParameter(ParameterId::IncludeHiddenGeometry, includeHidden);
  GetParameter(ParameterId::IncludePhysicallyDependentGeometry, includeDependent);
  IntList levels(true);
  GetListParameter(ParameterId::IncludeGeometryLevels, levels);
  // Keys for which the database reports type 0 are passed over before classification.
  for (CEntityKey key : members)
    if (database->GetEntityTypeNumber(key) != 0)
      ClassifyEntity(key, referenced, plainSurfaces, boundedSurfaces, includeHidden, includeDependent, levels);
  SortUniqueKeys(plainSurfaces);
  // Removal needs the sorted, duplicate-free list made just above, and must wait until every
  // member is classified, because a base may come before the surface that uses it. Bounded
  // surfaces are deliberately not reduced this way.
  for (CEntityKey key : referenced) plainSurfaces.RemoveSortedEqual(key);
  SortUniqueKeys(boundedSurfaces);
  CEntityHolderW<CEntityCollection> output(database, Plan().GetOutputKey(ParameterId::Geometry), true);
  for (CEntityKey key : plainSurfaces) output->Add(key);
  for (CEntityKey key : boundedSurfaces) output->Add(key);
  return true;
}

void RegisterDetectTopSurfacesPlan() {
  static const bool registered = [] {
    // The collection class may already be registered elsewhere, so it is added only when absent;
    // the output of this plan needs it to exist.
    if (!HasRegisteredEntityClass(CollectionType::Entity))
      RegisterEntityClass(CollectionType::Entity, [](std::int32_t) -> CEntityBase* { return new CEntityCollection(); });
    RegisterEntityClass(CDetectTopSurfacesPlan::kTypeNumber,
                        [](std::int32_t) -> CEntityBase* { return new CDetectTopSurfacesPlan(); });
    RegisterPlanEvaluatorClass<EvaDetectTopSurfacesPlan>(CDetectTopSurfacesPlan::kTypeNumber);
    return true;
  }();
  (void)registered;
}
