#pragma once
// A plan test's database with the readers the hole tests share: a plan's output, a collection's members and an
// entity's name.

#include <string>

#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "tests/Plans/PlanTestSupport.h"

class HoleDatabaseTest : public plan_test::PlanDatabaseTest {
protected:
  CEntityKey OutputOf(CEntityKey plan, ParameterId id) {
    const CEntityHolderR<CPlanBase> p(&db, plan, true);
    return p->GetOutputKey(id);
  }
  EntityList Members(CEntityKey collection) {
    const CEntityHolderR<CEntityCollection> c(&db, collection, true);
    return c->members;
  }
  std::string NameOf(CEntityKey key) {
    const CEntityAttributesHolderR attributes(&db, key, true);
    return attributes ? attributes->GetName().ToUtf8() : std::string();
  }
};
