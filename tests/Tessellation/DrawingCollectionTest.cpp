// Collections of display evaluators: children made per member, opaque and transparent passes, incremental
// drawing, culling, colour signatures; and colour definitions applied as materials.

#include <gtest/gtest.h>

#include "Database/CollectionRegistration.h"
#include "Database/ColourDefinition.h"
#include "Database/TessCollection.h"
#include "Database/DatabaseTestSupport.h"
#include "Database/EntityAttributesHolder.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Drawing/ColourMaterial.h"
#include "Tessellation/Evaluators/PolylineWalk.h"
#include "Tessellation/Drawing/RecordingDrawContext.h"
#include "Tessellation/Entities/TessCurves.h"
#include "Tessellation/TessellationClasses.h"

using testing_support::TestDatabase;

namespace {

// Gives each test an empty collection in a fresh database, with helpers that make coloured curves
// and add them as members.
class CollectionTest : public ::testing::Test {
protected:
  void SetUp() override {
    RegisterTessellationEntityClasses();
    RegisterTessCurveEvaluators();
    RegisterCollectionClasses();
    // The holder writes the new key into collection. It is destroyed when SetUp returns, which
    // ends its write access, so AddMembers can open the collection for writing.
    CEntityHolderW<CTessCollection> c(db.get(), collection, CollectionType::Tess);
  }

  // Makes a red colour definition whose alpha decides the pass: 0.5 puts a curve among the
  // transparent children, 1.0 among the opaque ones.
  CEntityKey Colour(float alpha) {
    CEntityKey key;
    CEntityHolderW<CColorDefinition> c(db.get(), key, 5100);
    c->SetColor(1, 0, 0, alpha);
    return key;
  }

  // Makes a line of length 1 starting at x. Without a colour key no attributes are written, and
  // the curve is drawn in the opaque pass.
  CEntityKey Curve(float x, CEntityKey colour = CEntityKey()) {
    CEntityKey key;
    {
      // The surrounding block ends the write access to the curve before the attributes for the
      // same key are opened below.
      CEntityHolderW<CTessSimpleCurve> curve(db.get(), key, CTessSimpleCurve::kTypeNumber);
      curve->points.Append({x, 0, 0});
      curve->points.Append({x + 1, 0, 0});
      GridC line(2);
      line.AppendContiguous(0);
      line.AppendContiguous(1);
      curve->polylines.push_back(line);
      // The box is not worked out from the points here, so it must be kept in step with them.
      // Culling and the collection's own box depend on it.
      curve->box.AddPoint({x, 0, 0});
      curve->box.AddPoint({x + 1, 0, 0});
    }
    if (!colour.IsNull()) {
      CEntityAttributesHolderW attributes(db.get(), key, true);
      attributes->SetColours(EntityList(false, {colour}));
    }
    return key;
  }

  // Write access ends on return, so a test can add members between two draws of a living evaluator
  // and have the next draw read them.
  void AddMembers(std::initializer_list<CEntityKey> keys) {
    CTypedDtbObjectPtrW<CTessCollection> c(db.get(), collection, true);
    for (CEntityKey key : keys) c->Add(key);
  }

  static std::size_t Lines(const CRecordingDrawContext& c) { return c.Count(CDrawRecord::Line); }

  TestDatabase db;
  CEntityKey collection;
};

}  // namespace

TEST_F(CollectionTest, OpaqueAndTransparentPassesSplitTheChildren) {
  AddMembers({Curve(0), Curve(2, Colour(0.5f)), Curve(4, Colour(1.0f))});
  EvaTessBaseCollection eva(db.get(), collection, DrawType::Flat, DrawType::Flat, 0, true);
  CRecordingDrawContext context;
  // The return value is not the number of children drawn: this pass returns 1 after drawing two
  // lines, and the transparent pass returns 2 after drawing one.
  EXPECT_EQ(eva.DrawOpaqueChildren(context, 1.0f, true, 0), 1);
  EXPECT_EQ(Lines(context), 2u);
  CRecordingDrawContext second;
  EXPECT_EQ(eva.DrawTransparentChildren(second, 1.0f, true, 0), 2);
  EXPECT_EQ(Lines(second), 1u);
  EXPECT_TRUE(eva.AnyTransparent());
  EXPECT_EQ(eva.GetChildCount(), 3);
  // The box spans the children of both passes. The last curve runs from 4 to 5, which gives 5.
  EXPECT_FLOAT_EQ(eva.GetBox()->xmax, 5.0f);
}

TEST_F(CollectionTest, ResumingDrawsOnlyNewChildrenThenEverythingAgain) {
  AddMembers({Curve(0)});
  EvaTessBaseCollection eva(db.get(), collection, DrawType::Flat, DrawType::Flat, 0, true);
  CRecordingDrawContext first;
  eva.DrawChildren(first, 1.0f, true, 0, 2);
  EXPECT_EQ(Lines(first), 1u);
  AddMembers({Curve(2), Curve(4)});
  CRecordingDrawContext added;
  // With 1 as the fourth argument, a draw after new members were added covers just those two. The
  // same call repeated with nothing new draws all three, so the 1 is not a plain start index.
  eva.DrawChildren(added, 1.0f, true, 1, 2);
  EXPECT_EQ(Lines(added), 2u);
  CRecordingDrawContext again;
  eva.DrawChildren(again, 1.0f, true, 1, 2);
  EXPECT_EQ(Lines(again), 3u);
}

TEST_F(CollectionTest, CullingSelectionAndSignatures) {
  AddMembers({Curve(0), Curve(10)});
  EvaTessBaseCollection eva(db.get(), collection, DrawType::Flat, DrawType::Flat, 0, true);
  CRecordingDrawContext culled;
  // The curve from 0 to 1 lies below the limit of 5 and is culled. The one from 10 to 11 stays.
  culled.visibleFromX = 5;
  eva.DrawChildren(culled, 1.0f, true, 0, 2);
  EXPECT_EQ(Lines(culled), 1u);

  // Parameter-space views never cull.
  EvaTessBaseCollection parameter(db.get(), collection, DrawType::ParameterFilled, DrawType::ParameterFilled, 0, true);
  CRecordingDrawContext all;
  // The limit lies beyond both curves, so an evaluator that culled would draw none of them.
  all.visibleFromX = 100;
  parameter.DrawChildren(all, 1.0f, true, 0, 2);
  EXPECT_EQ(Lines(all), 2u);

  // In selection mode children are not updated and each drawn child is named.
  EvaTessBaseCollection fresh(db.get(), collection, DrawType::Flat, DrawType::Flat, 0, true);
  CRecordingDrawContext picking;
  picking.selectionMode = true;
  // The evaluator has no children yet and selection mode does not make them, so nothing is named.
  // After UpdateChildren the same call names both, each push matched by a pop.
  EXPECT_EQ(fresh.DrawChildren(picking, 1.0f, false, 0, 2), 0);
  EXPECT_EQ(picking.Count(CDrawRecord::PushName), 0u);
  fresh.UpdateChildren(true);
  fresh.DrawChildren(picking, 1.0f, false, 0, 2);
  EXPECT_EQ(picking.Count(CDrawRecord::PushName), 2u);
  EXPECT_EQ(picking.Count(CDrawRecord::PopName), 2u);

  // Taken after the earlier draw has made the children. The new draw types are followed by
  // UpdateChildren before the signature is read again.
  const std::uint32_t before = eva.ColourSignature();
  eva.SetDrawTypes(DrawType::Wireframe, DrawType::Wireframe);
  eva.UpdateChildren(true);
  EXPECT_NE(eva.ColourSignature(), before);
  // Setting the types already in force reports false, meaning no change.
  EXPECT_FALSE(eva.SetDrawTypes(DrawType::Wireframe, DrawType::Wireframe));
}

TEST_F(CollectionTest, OverrideColourReplacesTheChildsColours) {
  const CEntityKey override = Colour(0.25f);
  const CEntityKey member = Curve(0, Colour(1.0f));
  AddMembers({member});
  EvaTessBaseCollection eva(db.get(), collection, DrawType::Flat, DrawType::Flat, 0, true);
  // The children must exist before Child(0) is used below.
  eva.UpdateChildren(true);
  eva.overrideMembers.Add(member);
  // The collection's own override key is unset, so a non-empty override list is an error.
  EXPECT_THROW(eva.ApplyOverrideColour(), CExceptionSourceLocation);
  EXPECT_TRUE(eva.Child(0)->SetOverrideColour(override));
  // The curve's own colour has alpha 1.0, so being drawn transparent can come only from the
  // override's 0.25.
  EXPECT_TRUE(eva.Child(0)->IsDrawnTransparent());
  CRecordingDrawContext context;
  eva.Child(0)->DrawSelf(context, 1.0f, true);
  ASSERT_FALSE(context.records.empty());
  // The record carries the override key alone, which shows that the child's own colour is replaced
  // and not added to.
  EXPECT_EQ(context.records[0].keys, std::vector<CEntityKey>{override});
}

namespace {
// Writes one letter per call, in call order: O or B for blending on or off the opaque setting, L
// or U for lit or unlit, M for a material, C for the current colour. "OLMC" therefore checks the
// order as well as the set of calls.
struct MaterialCalls : CMaterialTarget {
  void SetBlendOpaque(bool o) override { calls += o ? "O" : "B"; }
  void SetLighting(bool lit) override { calls += lit ? "L" : "U"; }
  // Only the diffuse alpha and the shininess are kept, and the other arrays are never read.
  void SetMaterial(const float*, const float* diffuse, const float*, float shininess, const float*) override {
    calls += "M";
    alpha = diffuse[3];
    this->shininess = shininess;
  }
  void SetCurrentColour(const float*) override { calls += "C"; }
  std::string calls;
  float alpha = 0, shininess = 0;
};
}  // namespace

TEST(ColourMaterial, DrawModesChooseLitOrUnlitTerms) {
  CColorDefinition colour;
  colour.SetFromPackedColor(0xffe68034u);
  // The first diffuse component comes from the lowest byte of the packed value, 0x34, which is 52.
  EXPECT_FLOAT_EQ(colour.Diffuse()[0], 52.0f / 255.0f);
  struct Case {
    int mode;
    const char* calls;
  };
  // Modes 1 and 18 set the blending and nothing more. Modes 11 and 17 add lighting, material and
  // colour, while 14 and 2 turn lighting off and set just the colour.
  for (const Case c : {Case{1, "O"}, Case{18, "O"}, Case{11, "OLMC"}, Case{17, "OLMC"}, Case{14, "OUC"}, Case{2, "OUC"}}) {
    MaterialCalls target;
    ApplyAsMaterial(colour, c.mode, target);
    EXPECT_EQ(target.calls, c.calls) << c.mode;
  }
  colour.SetMatteColor(0.1f, 0.2f, 0.3f, 0.5f);
  MaterialCalls target;
  ApplyAsMaterial(colour, 13, target);
  // Alpha 0.5 changes the first letter from O to B, and the rest follows the lit sequence.
  EXPECT_EQ(target.calls, "BLMC");
  EXPECT_EQ(target.shininess, 0.0f);

  ArchiveCrc a, b;
  a.Reset();
  b.Reset();
  AddToChecksum(colour, a);
  // Only alpha differs from the colour summed into a, 1.0 against 0.5, so unequal checksums show
  // that alpha takes part.
  colour.SetMatteColor(0.1f, 0.2f, 0.3f, 1.0f);
  AddToChecksum(colour, b);
  EXPECT_NE(a.Value(), b.Value());
}
