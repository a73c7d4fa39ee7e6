/*
 * Lets a toolpath test store frags or other entities as members of a collection of a chosen type,
 * with a tool record, and get back the collection's key.
 */
#pragma once
// Boundary, passes and toolpath collections over frags, with their tool, in a toolpath test database.

#include "Database/CollectionRegistration.h"
#include "Database/TessBoundaryCollection.h"
#include "Machining/Toolpaths/ToolpathMemberServices.h"
#include "Tessellation/Evaluators/TessMemberServices.h"
#include "ToolpathTestSupport.h"

namespace toolpath_testing {

class ToolpathCollectionTest : public ToolpathTest {
protected:
  void SetUp() override {
    // The base fixture registers the tessellation and toolpath classes, which the collections and
    // member services build on.
    ToolpathTest::SetUp();
    RegisterCollectionClasses();
    InstallTessMemberServices();
    InstallToolpathMemberServices();
  }
  // Without a tool argument the collection gets a default record.
  CEntityKey Collection(std::int32_t type, const EntityList& members, const CToolpathToolData& tool = {}) {
    CEntityKey key;
    EXPECT_TRUE(Db()->CreateEntity(type, key));
    CEntityHolderW<CTessBoundaryCollection> collection(Db(), key, true);
    collection->AddAll(members);
    collection->toolData = tool;
    return key;
  }
};

}  // namespace toolpath_testing
