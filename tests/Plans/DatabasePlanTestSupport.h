#pragma once
// Loader and archiver plans in a plan test database: making them with their file name, their outputs
// created, and running them as the executioner would.

#include <fstream>
#include <iterator>
#include <string>

#include "Database/CollectionRegistration.h"
#include "Database/EntityCollection.h"
#include "PlanTestSupport.h"
#include "Plans/Loading/DatabaseArchiverPlan.h"
#include "Plans/Loading/DatabaseLoaderPlan.h"
#include "Plans/Loading/DatabasePlans.h"

namespace plan_test {

inline CString Quoted(const std::filesystem::path& path) { return u"\"" + CString::FromUtf8(path.string()) + u"\""; }

inline std::string ReadWholeFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Log lines without their line ends.
inline std::vector<CString> Trimmed(std::vector<CString> lines) {
  for (CString& line : lines) line.TrimRight();
  return lines;
}

inline EntityList Keys(std::initializer_list<CEntityKey> keys) {
  EntityList list;
  for (const CEntityKey key : keys) list.Append(key);
  return list;
}

inline CEntityKey MakeCollection(CEntityDatabase& database, const EntityList& members) {
  CEntityKey key;
  EXPECT_TRUE(database.CreateEntity(5106, key));
  CDtbObjectPtrW<CEntityCollection> collection(database.AcquireEntity(key, AccessMode::Write, true));
  collection->AddAll(members);
  return key;
}

inline EntityList MembersOf(CEntityDatabase& database, CEntityKey key) {
  CDtbObjectPtrR<CEntityCollection> collection(database.AcquireEntity(key, AccessMode::Read, true));
  return collection.get() ? collection->members : EntityList();
}

// A loader plan in `database` reading `fileNameExpression`, with its Geometry output made.
inline CEntityKey MakeLoader(CEntityDatabase& database, const CString& fileNameExpression) {
  CEntityKey key;
  EXPECT_TRUE(database.CreateEntity(CDatabaseLoaderPlan::kTypeNumber, key));
  {
    CDtbObjectPtrW<CDatabaseLoaderPlan> plan(database.AcquireEntity(key, AccessMode::Write, true));
    plan->SetDefaultExpression(ParameterId::FileName, fileNameExpression);
  }
  // The executioner makes the outputs before it runs the plan; an evaluator holds the plan for reading as
  // long as it lives, so the output is added directly, as the plan's create-outputs does.
  CDtbObjectPtrW<CDatabaseLoaderPlan> plan(database.AcquireEntity(key, AccessMode::Write, true));
  EXPECT_TRUE(plan->AddOutput(ParameterId::Geometry, 5106));
  return key;
}

inline CEntityKey GeometryOf(CEntityDatabase& database, CEntityKey loader) {
  CDtbObjectPtrR<CDatabaseLoaderPlan> plan(database.AcquireEntity(loader, AccessMode::Read, true));
  return plan->GetOutputKey(ParameterId::Geometry);
}

}  // namespace plan_test
