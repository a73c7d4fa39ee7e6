// Subfigure instances expanded after loading: the definition's entities copied with the instance's scale,
// translation and chain, equal placements shared, nested instances placed inside the outer placement, and a
// definition that contains itself expanding nothing instead of without end.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Formats/IGES/Entities/Structure/IGESSubfigures.h"
#include "Formats/IGES/Entities/Structure/IGESTransformationMatrix.h"
#include "IGESLoadFixture.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

using iges_testing::Curve;
using iges_testing::Entity;
using iges_testing::ExpectNear;
using iges_testing::File;

namespace {

Entity Definition(const std::string& parameters) {
  Entity entity = Curve(308, parameters);
  entity.directory.status = "00000200";
  return entity;
}

class IGESSubfiguresTest : public iges_testing::IGESLoadTest {
protected:
  std::vector<CEntityKey> ExpansionOf(CEntityKey instance) {
    const CTypedDtbObjectPtrR<IGESSingularSubfigureInstance> held(db.get(), instance, true);
    return {held->expansion.begin(), held->expansion.end()};
  }
  CEntityKey PlacementOf(CEntityKey instance) {
    const CTypedDtbObjectPtrR<IGESSingularSubfigureInstance> held(db.get(), instance, true);
    return held->placement;
  }
  // The ends of the copied line.
  void ExpectLine(CEntityKey line, const CVector3d& start, const CVector3d& end) {
    const auto curve = Evaluate(line);
    ASSERT_TRUE(curve);
    ExpectNear(curve->PointAt(curve->ParameterRange().lo), start, 1e-12);
    ExpectNear(curve->PointAt(curve->ParameterRange().hi), end, 1e-12);
  }
};

TEST_F(IGESSubfiguresTest, InstancesPlaceCopiesOfTheDefinition) {
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,1.,0.,0.;"),  // D1
                   Definition("308,0,4HPART,2,1,11;"),     // D3
                   Curve(408, "408,3,10.,0.,0.,2.;"),      // D5
                   Curve(408, "408,3,10.,0.,0.,2.;"),      // D7: the same placement
                   Curve(408, "408,3;"),                   // D9: no placement
                   Curve(314, "314,100.,50.,0.;")};        // D11: a kind no instance copies
  const auto keys = Load(file);
  for (int i : {2, 3, 4}) ASSERT_TRUE(WasLoaded(keys[static_cast<std::size_t>(i)])) << i;

  const auto scaled = ExpansionOf(keys[2]);
  ASSERT_EQ(scaled.size(), 1u);
  EXPECT_TRUE(WasLoaded(scaled[0]));
  ExpectLine(scaled[0], {10, 0, 0}, {12, 0, 0});
  {
    const CTypedDtbObjectPtrR<IGESTransformationMatrix> placement(db.get(), PlacementOf(keys[2]), true);
    EXPECT_EQ(placement->GetDeterminant(), 8.0);
  }
  EXPECT_EQ(PlacementOf(keys[3]), PlacementOf(keys[2]));
  EXPECT_TRUE(PlacementOf(keys[4]).IsNull());
  const auto plain = ExpansionOf(keys[4]);
  ASSERT_EQ(plain.size(), 1u);
  ExpectLine(plain[0], {0, 0, 0}, {1, 0, 0});
  // The definition's own line stays where it was drawn.
  ExpectLine(keys[0], {0, 0, 0}, {1, 0, 0});
  EXPECT_TRUE(Logged(FormatResourceString(MessageId::UnsupportedInstance, 11).ToUtf8()));
}

TEST_F(IGESSubfiguresTest, NestedInstancesPlaceInsideTheOuterPlacement) {
  File file;
  file.entities = {Curve(110, "110,0.,0.,0.,1.,0.,0.;"),  // D1, in the inner definition
                   Definition("308,1,5HINNER,1,1;"),       // D3
                   Curve(408, "408,3,5.,0.,0.,2.;"),       // D5: inner instance, in the outer definition
                   Curve(110, "110,0.,0.,0.,0.,1.,0.;"),  // D7, in the outer definition
                   Definition("308,0,5HOUTER,2,5,7;"),     // D9
                   Curve(408, "408,9,0.,100.,0.;")};       // D11: outer instance
  const auto keys = Load(file);
  // The inner instance's own completion places its copy by its own placement only.
  const auto inner = ExpansionOf(keys[2]);
  ASSERT_EQ(inner.size(), 1u);
  ExpectLine(inner[0], {5, 0, 0}, {7, 0, 0});
  // The outer instance: the nested copy takes the inner scale and translation, then the outer placement.
  const auto outer = ExpansionOf(keys[5]);
  ASSERT_EQ(outer.size(), 2u);
  ExpectLine(outer[0], {5, 100, 0}, {7, 100, 0});
  ExpectLine(outer[1], {0, 100, 0}, {0, 101, 0});
}

TEST_F(IGESSubfiguresTest, DefinitionContainingItselfExpandsNothing) {
  struct Case {
    const char* name;
    std::vector<Entity> entities;
    std::vector<int> instances;
  };
  const Case cases[] = {
      {"directly",
       {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Definition("308,0,4HSELF,2,1,5;"), Curve(408, "408,3,1.,0.,0.;"),
        Curve(408, "408,3,0.,1.,0.;")},
       {2, 3}},
      {"through a second definition",
       {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Definition("308,0,1HA,2,1,7;"), Definition("308,0,1HB,1,9;"),
        Curve(408, "408,5,1.,0.,0.;"), Curve(408, "408,3,0.,1.,0.;"), Curve(408, "408,3,0.,0.,1.;")},
       {3, 4, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = c.entities;
    const auto keys = Load(file);
    for (int i : c.instances) {
      const CEntityKey instance = keys[static_cast<std::size_t>(i)];
      ASSERT_TRUE(WasLoaded(instance));
      EXPECT_TRUE(ExpansionOf(instance).empty());
      EXPECT_TRUE(Logged(FormatResourceString(MessageId::InstanceOfItself, 2 * i + 1).ToUtf8()));
    }
  }
}

TEST_F(IGESSubfiguresTest, InstanceNamingNoDefinitionExpandsNothing) {
  struct Case {
    const char* name;
    std::vector<Entity> entities;
    int instance;
  };
  const Case cases[] = {
      {"a line", {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(408, "408,1,1.,0.,0.;")}, 1},
      {"no pointer", {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(408, "408,0,1.,0.,0.;")}, 1},
      // Nested: the outer instance expands its definition's line; the inner one adds nothing.
      {"nested",
       {Curve(110, "110,0.,0.,0.,1.,0.,0.;"), Curve(408, "408,1;"), Definition("308,1,1HA,2,1,3;"),
        Curve(408, "408,5;")},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File file;
    file.entities = c.entities;
    const auto keys = Load(file);
    const CEntityKey instance = keys[static_cast<std::size_t>(c.instance)];
    ASSERT_TRUE(WasLoaded(instance));
    EXPECT_TRUE(ExpansionOf(instance).empty());
    EXPECT_TRUE(Logged(FormatResourceString(MessageId::InstanceOfNoDefinition, 2 * c.instance + 1).ToUtf8()));
  }
}

}  // namespace
