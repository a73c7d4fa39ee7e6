/*
 * Checks the factory that turns a type number into an entity object. There are three possible
 * answers: null, an instance of a registered class, or a placeholder that remembers the number
 * asked for. The tests go through the type table row by row, then probe chosen numbers inside and
 * outside it, and finally register a class to see the answer change.
 */
#include <gtest/gtest.h>

#include <memory>
#include <typeinfo>

#include "Database/ColourDefinition.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityFactory.h"
#include "Database/EntityTypeTable.h"
#include "Database/NullEntity.h"
#include "Database/SourceEntity.h"

namespace {

std::unique_ptr<CEntityBase> Make(int type) { return std::unique_ptr<CEntityBase>(CreateEntityObject(type)); }

// Every row of the type table: a retired number gives null, a number with a class gives that class carrying
// its number, and every other number gives the placeholder that records it.
TEST(EntityFactory, EveryTypeTableNumberMapsToItsClassOrThePlaceholder) {
  int classes = 0, placeholders = 0, retired = 0;
  for (const auto& row : EntityTypeRows()) {
    const auto entity = Make(row.typeNumber);
    if (IsRetiredEntityType(row.typeNumber)) {
      EXPECT_EQ(entity, nullptr) << row.typeNumber;
      ++retired;
      continue;
    }
    ASSERT_NE(entity, nullptr) << row.typeNumber;
    EXPECT_EQ(entity->GetDatabase(), nullptr);
    EXPECT_TRUE(entity->Key().IsNull());
    if (HasRegisteredEntityClass(row.typeNumber)) {
      EXPECT_EQ(entity->GetTypeNumber(), row.typeNumber);
      ++classes;
    } else {
      // A placeholder reports 0 as its own type number, so the number asked for can only be read
      // through GetRepresentedType.
      const auto* placeholder = dynamic_cast<const CNullEntity*>(entity.get());
      ASSERT_NE(placeholder, nullptr) << row.typeNumber;
      EXPECT_EQ(placeholder->GetTypeNumber(), 0);
      EXPECT_EQ(placeholder->GetRepresentedType(), row.typeNumber);
      ++placeholders;
    }
  }
  // Each row raises exactly one of the three counters, so this sum is the row count of the table
  // and has to change when rows are added or removed.
  EXPECT_EQ(classes + placeholders + retired, 385);
  EXPECT_EQ(retired, 5);  // 2000, 5110, 5122, 5129 and 5146 are rows of the table
}

TEST(EntityFactory, ClassesOfThisLayer) {
  EXPECT_NE(dynamic_cast<CEntityAttributes*>(Make(2).get()), nullptr);
  EXPECT_NE(dynamic_cast<CSourceEntity*>(Make(9014).get()), nullptr);
  EXPECT_NE(dynamic_cast<CSystemColorDefinition*>(Make(5101).get()), nullptr);
  const auto colour = Make(5100);
  // typeid on a reference to the base gives the exact dynamic type, whereas a dynamic_cast would
  // also accept a class derived from CColorDefinition.
  const CEntityBase& made = *colour;
  EXPECT_EQ(typeid(made), typeid(CColorDefinition));
  EXPECT_EQ(colour->GetTypeNumber(), 5100);
}

TEST(EntityFactory, NumbersOutsideTheTable) {
  for (int type : {-1, 12345, 0, 1, 9013, 5010, 5147, 5150}) {
    const auto entity = Make(type);
    const auto* placeholder = dynamic_cast<const CNullEntity*>(entity.get());
    ASSERT_NE(placeholder, nullptr) << type;
    EXPECT_EQ(placeholder->GetRepresentedType(), type);
  }
  // Null is not limited to table rows: 5050, 5126, 5074 and 5097 are not among the five retired
  // rows counted above, yet they give null too.
  for (int type : {5122, 5129, 5146, 2000, 5050, 5126, 5074, 5097}) EXPECT_EQ(Make(type), nullptr) << type;
}

TEST(EntityFactory, RegisteredClassReplacesThePlaceholder) {
  constexpr int kType = 7990;
  // Has to run before the registration, because it shows that the number had no class until then.
  EXPECT_NE(dynamic_cast<CNullEntity*>(Make(kType).get()), nullptr);
  RegisterEntityClass(kType, [](std::int32_t type) -> CEntityBase* { return new CColorDefinition(type); });
  const auto entity = Make(kType);
  EXPECT_NE(dynamic_cast<CColorDefinition*>(entity.get()), nullptr);
  EXPECT_EQ(entity->GetTypeNumber(), kType);
}

}  // namespace
