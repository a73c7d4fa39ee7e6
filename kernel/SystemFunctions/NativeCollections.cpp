// Entities that macros build from their own values: collections of keys, boundary collections in a rotary
// frame, boundaries from points (answered as their toolpath frags) and frame windows.

#include <memory>
#include <vector>

#include "Database/CollectionMemberServices.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityTypeTable.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/GridVal.h"
#include "Geometry/Polylines/PointStore.h"
#include "Geometry/Polylines/Polyline.h"
#include "Geometry/RotaryAngles.h"
#include "Macro/MacroLog.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Runtime/NumericHelpers.h"
#include "SystemFunctions/FrameWindowEntity.h"
#include "SystemFunctions/NativeArguments.h"
#include "SystemFunctions/SystemFunctionNatives.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Entities/TessBoundary.h"

namespace {

CEntityDatabase* Database(CMacroProgram& program) {
  CEntityDatabase* database = program.GetDatabase();
  program.Require(database != nullptr);
  return database;
}

// The keys of an entity-list argument with its sorted flag.
EntityList KeysArgument(CMacroProgram& program, int index) {
  const CMacroList& list = ListArgument(program, index, CMacroType::Entity);
  EntityList keys(list.IsSorted());
  for (const std::int32_t key : list.Words()) keys.Append(CEntityKey(key));
  return keys;
}

void SetKeyResult(CMacroList* result, CEntityKey key) {
  result->Clear();
  result->AddEntity(key.Value());
}

CEntityKey MakeCollection(CEntityDatabase* database, std::int32_t type, const EntityList& members) {
  CEntityKey key;
  {
    CEntityHolderW<CEntityCollection> collection(database, key, type);
    collection->AddAll(members);
  }
  database->MarkEntityChanged(key);
  return key;
}

// A boundary collection whose tool record knows only its rotary frame (radians).
CEntityKey MakeBoundaryCollection(CEntityDatabase* database, const CRotationAngles& frame, const EntityList& members) {
  CEntityKey key;
  {
    CEntityHolderW<CTessBoundaryCollection> collection(database, key, CollectionType::Boundary);
    collection->AddAll(members);
    collection->toolData = CToolpathToolData::Unset(frame.a, frame.b, frame.c);
  }
  database->MarkEntityChanged(key);
  return key;
}

// The vertex words of a grid argument: kind 1 is stored as a plain vertex, every other bit is kept.
std::vector<CGridVal> BoundaryGridWords(const CMacroList& grid) {
  constexpr int kKindStoredPlain = 1;
  std::vector<CGridVal> words;
  words.reserve(grid.Words().size());
  for (const std::int32_t value : grid.Words()) {
    CGridVal word = static_cast<CGridVal>(value);
    if (GridVal::Kind(word) == kKindStoredPlain) word &= ~GridVal::kKindMask;
    words.push_back(word);
  }
  return words;
}

}  // namespace

void Native_CreateCollection(CMacroProgram& program, CMacroList* result) {
  const EntityList members = KeysArgument(program, 0);
  CEntityDatabase* database = Database(program);
  // The first member decides: a list that starts with a plan makes a plan collection.
  const bool plans = !members.IsEmpty() && IsPlanTypeRole(database->GetEntityTypeNumber(members[0]));
  SetKeyResult(result, MakeCollection(database, plans ? CollectionType::Plan : CollectionType::Entity, members));
}

void Native_CreateCollectionEx(CMacroProgram& program, CMacroList* result) {
  const EntityList members = KeysArgument(program, 0);
  const std::int32_t type = IntArgument(program, 1);
  SetKeyResult(result, MakeCollection(Database(program), type, members));
}

void Native_Create2DBoundaryCollection(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1);
  const EntityList members = KeysArgument(program, 2);
  const CRotationAngles frame = RotationAnglesFromHeadAngles(DegreesToRadians(a), DegreesToRadians(b), 0);
  SetKeyResult(result, MakeBoundaryCollection(Database(program), frame, members));
}

void Native_Create2DBoundaryCollectionEx(CMacroProgram& program, CMacroList* result) {
  const double a = RealArgument(program, 0), b = RealArgument(program, 1), c = RealArgument(program, 2);
  const EntityList members = KeysArgument(program, 3);
  const CRotationAngles frame(DegreesToRadians(a), DegreesToRadians(b), DegreesToRadians(c));
  SetKeyResult(result, MakeBoundaryCollection(Database(program), frame, members));
}

// The answer is the toolpath frags the boundary is cut into, not the boundary. Frags come with the toolpath
// entities: until something can cut them the call is refused after its checks, before anything is made.
void Native_Create2DBoundary(CMacroProgram& program, CMacroList* result) {
  const bool perpendicular = BoolArgument(program, 2);
  const CMacroList& points = ListArgument(program, 0, CMacroType::Real);
  program.Require(points.GetCount() > 0 && points.GetCount() % 2 == 0);
  const CMacroList& grid = ListArgument(program, 1, CMacroType::Int);
  program.Require(grid.GetCount() > 0);
  const std::vector<CGridVal> words = BoundaryGridWords(grid);
  const int pointCount = points.GetCount() / 2;
  // A vertex that names no given point is a bad argument, not a read past the points.
  for (const CGridVal word : words) program.Require(GridVal::Index(word) < pointCount);
  CEntityDatabase* database = Database(program);
  const std::shared_ptr<const CCollectionMemberServices> services = CollectionMemberServices();
  if (!services->MakesFragments()) {
    MacroLogLine(MacroLogSeverity::Error, FormatResourceString(MessageId::NotAvailable, CString(u"Create2DBoundary")));
    ThrowMacroRuntimeError(CString(), 0);
  }

  MsArray store;
  for (int i = 0; i < pointCount; ++i) {
    const double x = points.GetReal(2 * i), y = points.GetReal(2 * i + 1);
    store.Append(CVector3f{static_cast<float>(x), static_cast<float>(y), 0.0f});
  }
  const GridC polyline(CGridValSpan{words.data(), static_cast<std::int32_t>(words.size())});
  CEntityKey key;
  {
    CEntityHolderW<CTessBoundary> boundary(database, key, CTessBoundary::kTypeNumber);
    SetBoundaryFromPolyline(*boundary.get(), store.View(), polyline.View(), 0.0f);
    boundary->perpendicular = perpendicular;
  }
  database->MarkEntityChanged(key);

  EntityList frags;
  {
    const CTypedDtbObjectPtrR<CTessBoundary> boundary(database, key, true);
    services->CreateFragments(*database, key, true, frags);
  }
  result->Clear();
  for (const CEntityKey frag : frags) result->AddEntity(frag.Value());
}

void Native_CreateFrameWindow(CMacroProgram& program, CMacroList* result) {
  const EntityList plans = KeysArgument(program, 0);
  CEntityDatabase* database = Database(program);
  CEntityKey key;
  {
    CEntityHolderW<CFrameWindowEntity> window(database, key, CFrameWindowEntity::kTypeNumber);
    window->SetValue(CFrameWindowEntity::kMacroValue);
    window->SetPlanLists(plans, plans);
  }
  database->MarkEntityChanged(key);
  SetKeyResult(result, key);
}
