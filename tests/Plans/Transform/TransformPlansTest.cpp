// Work-plane transform plans and the VRML and bitmap writer plans inside a plan database: meshes carried through
// step lists (including the surface tessellation plan's own work plane), a transform plan standing for its
// input, the records old and new, and the world file or picture the writer plans leave, or keep, on disk.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <string>
#include <vector>

#include "Database/CollectionRegistration.h"
#include "Database/EntityCollection.h"
#include "Database/TessCollection.h"
#include "Database/TessBoundaryCollection.h"
#include "Geometry/GridVal.h"
#include "Machining/BoxSets/EvaDrawSurfaceCollection.h"
#include "Machining/BoxSets/SurfaceFeeds.h"
#include "Machining/ToolpathClasses.h"
#include "Machining/Toolpaths/ToolpathCollectionDisplay.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/FragCreation.h"
#include "Machining/Toolpaths/ToolpathGeometry.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Plans/Tessellation/EvaSurfaceTessellationPlan.h"
#include "Plans/Tessellation/TessellationPlan.h"
#include "UI/PlanDialogLinking.h"
#include "UI/PlanDialogWorkPlane.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Plans/MemoryArchive.h"
#include "Plans/PlanTestSupport.h"
#include "Plans/Transform/BitmapWriterPlan.h"
#include "Render/PickQuery.h"
#include "Plans/Transform/TransformToolpathPlan.h"
#include "Plans/Transform/VRMLWriterPlan.h"
#include "Plans/Transform/WorkPlaneTransformationPlan.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Runtime/FileException.h"
#include "Runtime/KernelSettings.h"
#include "Runtime/NumericHelpers.h"
#include "Runtime/SystemQueries.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Evaluators/DrawingCollections.h"
#include "Tessellation/Evaluators/RawSurfaceEvaluator.h"
#include "Tessellation/RawSurfaces/RawSurface.h"
#include "Tessellation/RawSurfaces/RawSurfaceBuilder.h"
#include "Tessellation/RawSurfaces/RawSurfaceClasses.h"
#include "Tessellation/TessellationClasses.h"
#include "Tessellation/Entities/WorkPlane.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "support/PngImage.h"
#include "Runtime/Ids.h"

namespace {

using namespace plan_test;

// Runs transform and writer plans in a plan database and checks the entities and files they leave.
// Points become a mesh or a toolpath frag, which goes into the output collection of a source plan.
// The plan under test takes that plan, or a group of such plans, as its input and is run through
// CreatePlanEvaluator. The fixtures build on one another, and their constructors register the
// classes and evaluators needed before any entity is created. Results are read back from the
// output collection or from disk, text files through this function, which returns their bytes
// unchanged.
std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Three points to a triangle and none shared between the two. The heights differ, so a mirror or a
// scale in Z shows in the result.
const std::vector<CVector3f> kTriangles = {{0, 0, 0}, {4, 0, 1}, {0, 3, 2}, {5, 5, 5}, {6, 5, 5}, {5, 7, 6}};

class TransformPlansTest : public PlanDatabaseTest {
protected:
  // The database makes an entity from its type number through the registered class, so
  // registration comes before the first Create.
  TransformPlansTest() {
    RegisterCollectionClasses();
    RegisterTessellationEntityClasses();
    RegisterRawSurfaceClasses();
    RegisterRawSurfaceEvaluators();
    RegisterTessellationPlans();
    RegisterTransformPlans();
  }

  // All the points go into one raw surface, three in a row making a triangle. The colour given
  // here is the one the VRML test looks for in the written file.
  CEntityKey Mesh(const std::vector<CVector3f>& points) {
    std::vector<CRawVertexRecord> records;
    for (const CVector3f& p : points) records.push_back({p, 0});
    EntityList keys;
    BuildRawSurfaces(&db, keys, RawSurfaceType::Raw, records, u"mesh", -1, true, 0xFF2080C0u);
    EXPECT_EQ(keys.GetCount(), 1);
    return keys[0];
  }

  // A surface tessellation plan whose surfaces are `members`, as if it had run.
  CEntityKey TessellationSource(const std::vector<CEntityKey>& members) {
    const CEntityKey plan = WithOutputs(CSurfaceTessellationPlan::kTypeNumber);
    CEntityKey output;
    {
      CEntityHolderR<CPlanBase> p(&db, plan, true);
      output = p->GetOutputKeyAt(0);
    }
    // The surfaces are put straight into the first output collection, so the plan's own
    // tessellation is not needed.
    Edit<CEntityBase>(output, [&](CEntityBase& e) {
      for (CEntityKey key : members) dynamic_cast<CEntityCollection&>(e).Add(key);
    });
    return plan;
  }

  // `before` runs ahead of CreateOutputs because a transform plan models its outputs on those of
  // its input, which must be set by then. The evaluator passed in belongs to a separate bare plan,
  // not to the plan that is open for editing.
  CEntityKey WithOutputs(std::int32_t type, std::function<void(CPlanBase&)> before = {}) {
    const CEntityKey plan = Create(type);
    const CEntityKey helper = Create(kBarePlanType);
    EvaPlan helperEvaluator(&db, helper);
    Edit(plan, [&](CPlanBase& p) {
      if (before) before(p);
      EXPECT_TRUE(p.CreateOutputs(helperEvaluator));
    });
    return plan;
  }

  // `steps` is the macro text of a list with five numbers to a step, a kind and four values.
  // `repeat` is how often the whole list is applied.
  CEntityKey Transform(CEntityKey input, const std::u16string& steps, int repeat = 1) {
    return WithOutputs(TransformPlanTypes::SurfaceTessellation, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Geometry, input);
      p.SetDefaultExpression(ParameterId::Workplane, CString(steps));
      p.SetDefaultExpression(ParameterId::RepeatCount, CString::FromUtf8(std::to_string(repeat)));
    });
  }

  // The keys are returned as a copy, so they stay valid after both holders have gone.
  std::vector<CEntityKey> OutputMembers(CEntityKey plan) {
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    CEntityHolderR<CEntityCollection> output(&db, p->GetOutputKeyAt(0), true);
    return output->members.Elements();
  }

  // Returned as a copy, so the vertices read before a run can be compared with the same mesh after
  // it.
  std::vector<CVector3f> Vertices(CEntityKey surface) {
    CTypedDtbObjectPtrR<CTessRawSurface> s(&db, surface, true);
    return s->vertices;
  }
};

TEST_F(TransformPlansTest, MeshesMoveThroughTheStepListAsTheMatrixSays) {
  using Map = std::function<CVector3d(const CVector3d&)>;
  struct Case {
    const char* name;
    const char16_t* steps;
    int repeat;
    Map expected;
  };
  // Kind 0 turns about an axis by degrees, 1 shifts, 2 scales and 3 mirrors along a normal. Steps
  // apply from left to right: with the shift and the turn, (4, 0, 1) goes to (14, 0, 1) and then
  // to (0, 14, 1). Three turns of 120 degrees come back to the start, which they do only if the
  // repeat count is honoured.
  const Case cases[] = {
      {"empty list", u"[r: ]", 1, [](const CVector3d& p) { return p; }},
      {"three turns of 120 degrees", u"[r: 0, 0, 0, 1, 120]", 3, [](const CVector3d& p) { return p; }},
      {"translate then rotate", u"[r: 1, 10, 0, 0, 0, 0, 0, 0, 1, 90]", 1,
       [](const CVector3d& p) { return CVector3d{-p.y, p.x + 10, p.z}; }},
      {"mirror in XY", u"[r: 3, 0, 0, 1, 0]", 1, [](const CVector3d& p) { return CVector3d{p.x, p.y, -p.z}; }},
      {"scale by -1 in Z", u"[r: 2, 1, 1, -1, 0]", 1, [](const CVector3d& p) { return CVector3d{p.x, p.y, -p.z}; }},
      {"non-uniform scale", u"[r: 2, 2, 1, 0.5, 0]", 1,
       [](const CVector3d& p) { return CVector3d{2 * p.x, p.y, 0.5 * p.z}; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const CEntityKey mesh = Mesh(kTriangles);
    const std::vector<CVector3f> before = Vertices(mesh);
    const CEntityKey plan = Transform(TessellationSource({mesh}), c.steps, c.repeat);
    ASSERT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
    const std::vector<CEntityKey> moved = OutputMembers(plan);
    ASSERT_EQ(moved.size(), 1u);
    // This holds for the empty list too: although no point moves, the output is an entity of its
    // own and not the source mesh.
    EXPECT_NE(moved[0], mesh);
    EXPECT_EQ(db.GetEntityTypeNumber(moved[0]), db.GetEntityTypeNumber(mesh));
    const std::vector<CVector3f> after = Vertices(moved[0]);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      const CVector3d want = c.expected(ToVector3d(before[i]));
      // The vertices are stored as floats while the expected point is computed in doubles, hence
      // the tolerance.
      EXPECT_NEAR(after[i].x, want.x, 1e-5) << i;
      EXPECT_NEAR(after[i].y, want.y, 1e-5) << i;
      EXPECT_NEAR(after[i].z, want.z, 1e-5) << i;
    }
    // The source mesh stays where it was.
    EXPECT_EQ(Vertices(mesh), before);
  }
}

TEST_F(TransformPlansTest, SurfaceTessellationPlanMovesMeshesThroughItsWorkPlane) {
  const CEntityKey mesh = Mesh(kTriangles);
  const std::vector<CVector3f> before = Vertices(mesh);
  // The loader stands for a plan that delivers a mesh: a bare plan with one entity collection,
  // which is filled by hand below.
  const CEntityKey loader = WithOutputs(kBarePlanType, [](CPlanBase& p) {
    p.AddOutput(ParameterId::Geometry, CollectionType::Entity);
  });
  {
    CEntityHolderR<CPlanBase> p(&db, loader, true);
    Edit<CEntityBase>(p->GetOutputKeyAt(0), [&](CEntityBase& e) { dynamic_cast<CEntityCollection&>(e).Add(mesh); });
  }
  const CEntityKey plan = WithOutputs(CSurfaceTessellationPlan::kTypeNumber, [&](CPlanBase& p) {
    p.SetInputKey(ParameterId::Geometry, loader);
    // One step of kind 1, a shift by 5 along Z.
    p.SetDefaultExpression(ParameterId::Workplane, u"[r: 1, 0, 0, 5, 0]");
  });
  ASSERT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
  const std::vector<CEntityKey> out = OutputMembers(plan);
  ASSERT_EQ(out.size(), 1u);
  // With a work plane set, the plan has to deliver a moved copy and not the loaded mesh itself.
  ASSERT_NE(out[0], mesh);
  const std::vector<CVector3f> after = Vertices(out[0]);
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < before.size(); ++i) EXPECT_FLOAT_EQ(after[i].z, before[i].z + 5) << i;
}

TEST_F(TransformPlansTest, TransformPlanAnswersItsInputsTypeAndMirrorsItsOutputs) {
  const CEntityKey source = TessellationSource({});
  const CEntityKey plan = Transform(source, u"[r: 0, 0, 0, 1, 90]");
  CEntityHolderR<CPlanBase> input(&db, source, true);
  CEntityHolderR<CPlanBase> transform(&db, plan, true);
  // The stored type is the transform plan's own, while GetPlanType passes on the type of its
  // input. That lets the plan be used wherever its input could be.
  EXPECT_EQ(transform->GetStoredType(), TransformPlanTypes::SurfaceTessellation);
  EXPECT_EQ(transform->GetPlanType(), CSurfaceTessellationPlan::kTypeNumber);
  // Checked with ASSERT because the loop below indexes both lists with one counter.
  ASSERT_EQ(transform->Outputs().size(), input->Outputs().size());
  for (std::size_t i = 0; i < input->Outputs().size(); ++i) {
    EXPECT_EQ(transform->Outputs()[i].id, input->Outputs()[i].id);
    // The outputs have the same ids and entity types in the same order, but separate keys, so
    // results do not land in the input's collections.
    EXPECT_NE(transform->Outputs()[i].key, input->Outputs()[i].key);
    EXPECT_EQ(db.GetEntityTypeNumber(transform->Outputs()[i].key), db.GetEntityTypeNumber(input->Outputs()[i].key));
  }
  // Without an input there is no type to answer.
  const CEntityKey lone = Create(TransformPlanTypes::Toolpath);
  CEntityHolderR<CPlanBase> alone(&db, lone, true);
  EXPECT_ANY_THROW(alone->GetPlanType());
}

TEST_F(TransformPlansTest, WorkplaneTakesWholeStepsOnly) {
  struct Case {
    const char16_t* steps;
    bool valid;
  };
  // Lists of 0, 5 and 10 numbers are whole steps; 7 and 3 leave a step unfinished.
  const Case cases[] = {{u"[r: ]", true},
                        {u"[r: 0, 0, 0, 1, 90]", true},
                        {u"[r: 0, 0, 0, 1, 90, 1, 0, 0, 0, 0]", true},
                        {u"[r: 0, 0, 0, 1, 90, 1, 0]", false},
                        {u"[r: 0, 0, 1]", false}};
  for (const Case& c : cases) {
    const CEntityKey plan = Transform(TessellationSource({}), c.steps);
    EvaPlan evaluator(&db, plan);
    EXPECT_EQ(evaluator.Validate(), c.valid) << CString(c.steps).ToUtf8();
  }
  // The empty list was valid in the first case, so this refusal comes from the repeat count.
  const CEntityKey plan = Transform(TessellationSource({}), u"[r: ]", 0);
  EvaPlan evaluator(&db, plan);
  EXPECT_FALSE(evaluator.Validate()) << "a repeat count of 0";
}

TEST_F(TransformPlansTest, FirstBoundaryRecordsGetTheCurrentRotationDefaultsAndKeepUserTexts) {
  // The default the first records were made with; it called functions the macro language does not have.
  const CString former = u"GetSinglet(ToolAxisToAB(rTransformVec(ABToToolAxis(EvaluateA(Geometry(), 6833), "
                         u"EvaluateA(Geometry(), 6834)), Workplane())), 0)";
  // Both passes write the same record and differ only in the version it is read as.
  for (const std::int32_t version : {1, 2}) {
    SCOPED_TRACE(version);
    // A gets the former default, B a text of the user's, and C is left at the default of a new
    // plan.
    CTransform2DBoundariesPlan written;
    written.SetDefaultExpression(ParameterId::ToolARotation, former);
    written.SetDefaultExpression(ParameterId::ToolBRotation, u"12.5");
    PlanMemoryArchive archive;
    written.Write(archive);
    archive.StartReading();
    // The boundary plans' version word follows the class's own.
    ASSERT_EQ(archive.data[4], 2);
    // The record is turned into one of the other version by its bytes: versions this small fit in
    // the lowest byte of the word.
    archive.data[4] = static_cast<std::uint8_t>(version);
    CTransform2DBoundariesPlan read;
    read.Read(archive);
    // A version 1 record that holds exactly the former default gets the current one. In version 2
    // the same text is kept as it stands.
    EXPECT_EQ(read.FindParameter(ParameterId::ToolARotation).defaultExpression,
              version == 1 ? FormatTransformedRotationDefault(0) : former);
    // 12.5 is not the former default, so it is kept for version 1 as well.
    EXPECT_EQ(read.FindParameter(ParameterId::ToolBRotation).defaultExpression, u"12.5");
    EXPECT_EQ(read.FindParameter(ParameterId::ToolCRotation).defaultExpression, FormatTransformedRotationDefault(2));
  }
  PlanMemoryArchive newer;
  CTransform3DBoundariesPlan().Write(newer);
  newer.StartReading();
  // One above the version 2 that the plan writes, so the record has to be refused.
  newer.data[4] = 3;
  CTransform3DBoundariesPlan refused;
  EXPECT_ANY_THROW(refused.Read(newer));
}

class TransformToolpathTest : public TransformPlansTest {
protected:
  TransformToolpathTest() { RegisterToolpathClasses(); }

  // One toolpath of `type` through the points, cut into its frag.
  CEntityKey Frag(std::int32_t type, const std::vector<CVector3d>& points) {
    MsArray store;
    GridC polyline(25);
    for (std::size_t i = 0; i < points.size(); ++i) {
      store.Append(ToVector3f(points[i]));
      // The polyline holds indices into `store`, so a point and its index are appended together.
      polyline.Append(GridVal::Make(static_cast<int>(i), 0, 0));
    }
    const CGridCView view = polyline.View();
    CEntityKey key;
    {
      // The holder creates the toolpath and fills in `key`. The block ends the write before the
      // toolpath is opened again for reading.
      CEntityHolderW<CTessToolpath> toolpath(&db, key, type);
      SetToolpathGeometry(*toolpath.get(), store.View(), &view, 1, CEntityKey());
    }
    EntityList frags(false);
    const CTypedDtbObjectPtrR<CTessToolpath> toolpath(&db, key, true);
    CreateFrags(*toolpath.get(), frags, false, false);
    EXPECT_EQ(frags.GetCount(), 1);
    // ASSERT cannot be used in a function that returns a value, so a failed cut gives an empty key
    // here instead of an index into an empty list.
    return frags.IsEmpty() ? CEntityKey() : frags[0];
  }

  // A plan whose first output is a collection of `frags` with a ball tool turned by B.
  CEntityKey ToolpathSource(const std::vector<CEntityKey>& frags, std::int32_t type = kBarePlanType,
                            ParameterId outputId = ParameterId::MachiningPasses,
                            std::int32_t collectionType = CollectionType::Toolpath, double b = 0) {
    // Any other type number is registered as a bare plan, so the plan that reads it finds the
    // number and the output without running the real computation.
    if (type != kBarePlanType)
      RegisterEntityClass(type, [](std::int32_t t) -> CEntityBase* { return new CBarePlan(t); });
    const CEntityKey plan = WithOutputs(type, [&](CPlanBase& p) { p.AddOutput(outputId, collectionType); });
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    Edit<CEntityBase>(p->GetOutputKeyAt(0), [&](CEntityBase& e) {
      // The cast to a reference throws if `collectionType` made a collection that cannot hold tool
      // data.
      auto& collection = dynamic_cast<CTessBoundaryCollection&>(e);
      // `b` is in radians: the VRML test passes 30 * kPi / 180 and finds B30 in the file.
      collection.toolData = CToolpathToolData(3, 6, 0, 3, 20, 6, 0, 50, 0, b, 0, RealList(), 0, 0, 0);
      for (CEntityKey key : frags) collection.Add(key);
    });
    return plan;
  }

  struct Walked {
    std::int32_t sourceType = 0;
    std::vector<CVector3d> points;
  };
  // Turns the frag's moves back into points: the start of the first valid move, then the end of
  // each valid one. Two moves over (0, 0, 5), (10, 0, 5) and (10, 4, 6) give those three points
  // again. The source type is that of the toolpath the frag was cut from.
  Walked Walk(CEntityKey frag) {
    Walked walked;
    EvaluatorHolder<EvaToolpathFrag> evaluator;
    evaluator.Assign(CreateTessEvaluator(&db, frag, CQuaternion(), 0));
    walked.sourceType = db.GetEntityTypeNumber(evaluator->Frag().sourceKey);
    ToolpathMoveIterator it;
    it.Open(*evaluator.get(), false);
    bool first = true;
    do {
      // In a do-while loop, `continue` goes on to the condition, so Next still runs and an invalid
      // move is merely skipped.
      if (!it.move.valid) continue;
      if (first) walked.points.push_back(it.move.start);
      walked.points.push_back(it.move.end);
      first = false;
    } while (it.Next());
    return walked;
  }
};

TEST_F(TransformToolpathTest, FragsMoveThroughTheWorkPlaneAsMillToolpathsWithTheToolData) {
  const std::vector<CVector3d> points = {{0, 0, 5}, {10, 0, 5}, {10, 4, 6}};
  const CEntityKey waterline = Frag(ToolpathType::Waterline, points);
  const CEntityKey source = ToolpathSource({waterline});
  for (const bool turned : {false, true}) {
    SCOPED_TRACE(turned);
    const CEntityKey plan = WithOutputs(TransformPlanTypes::Toolpath, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Geometry, source);
      // The empty list comes first as the plain case, in which the points have to come through
      // unmoved.
      p.SetDefaultExpression(ParameterId::Workplane, turned ? u"[r: 0, 0, 0, 1, 90]" : u"[r: ]");
    });
    ASSERT_TRUE(CreatePlanEvaluator(&db, plan)->Run(nullptr));
    const std::vector<CEntityKey> frags = OutputMembers(plan);
    ASSERT_EQ(frags.size(), 1u);
    const Walked walked = Walk(frags[0]);
    // The source was cut from a Waterline toolpath, but the transformed frag belongs to one of
    // type Mill.
    EXPECT_EQ(walked.sourceType, ToolpathType::Mill);
    ASSERT_EQ(walked.points.size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) {
      // A quarter turn about Z: (10, 4, 6) becomes (-4, 10, 6).
      const CVector3d want = turned ? CVector3d{-points[i].y, points[i].x, points[i].z} : points[i];
      EXPECT_NEAR(walked.points[i].x, want.x, 1e-5) << i;
      EXPECT_NEAR(walked.points[i].y, want.y, 1e-5) << i;
      EXPECT_NEAR(walked.points[i].z, want.z, 1e-5) << i;
    }
    CEntityHolderR<CPlanBase> p(&db, plan, true);
    CEntityHolderR<CTessBoundaryCollection> output(&db, p->GetOutputKeyAt(0), true);
    // The tool data sits on the collection, not on the frags, so it has to be carried over
    // separately.
    EXPECT_TRUE(output->toolData.HasKind());
    EXPECT_DOUBLE_EQ(output->toolData.cornerRadius, 3);
  }
}

class VRMLWriterPlanTest : public TransformToolpathTest {
protected:
  bool Write(CEntityKey group, const std::filesystem::path& file) {
    const CEntityKey plan = Create(CVRMLWriterPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Entities, group);
      // The parameter holds a macro expression, so the path needs quotes to be read as a string.
      p.SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(file.string()) + u"\"");
      // Uncompressed, so that the file can be searched as plain text.
      p.SetDefaultExpression(ParameterId::Compressed, u"false");
    });
    return CreatePlanEvaluator(&db, plan)->Run(nullptr);
  }
};

TEST_F(VRMLWriterPlanTest, EmptyGroupWritesNoFile) {
  const std::filesystem::path file = folder / "none.wrl";
  // Having nothing to write is a success, and it leaves no file, not even an empty one.
  EXPECT_TRUE(Write(Group({}), file));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(VRMLWriterPlanTest, TessellationPlansBecomeFlatFaceShapesInTheirColour) {
  const std::filesystem::path file = folder / "mesh.wrl";
  EXPECT_TRUE(Write(Group({TessellationSource({Mesh(kTriangles)})}), file));
  const std::string text = ReadText(file);
  // rfind at position 0 tests the start of the text only: the header has to be the very first
  // line.
  EXPECT_EQ(text.rfind("#VRML V2.0 utf8\n", 0), 0u);
  // The six points are numbered in the order they were given, and -1 closes each triangle, as a
  // VRML face list requires.
  EXPECT_NE(text.find("coordIndex [\n0, 1, 2, -1,\n3, 4, 5, -1,\n]\n"), std::string::npos);
  // Without this field VRML takes a crease angle of 0, which shades each face flat.
  EXPECT_EQ(text.find("creaseAngle"), std::string::npos);
  // The raw surface's own colour: packed 0xFF2080C0 is red 0xC0, green 0x80, blue 0x20.
  EXPECT_NE(text.find("diffuseColor 0.752941250801086 0.501960813999176 0.125490203499794\n"), std::string::npos);
}

TEST_F(VRMLWriterPlanTest, AFailedRunKeepsThePreviousWorld) {
  const std::filesystem::path file = folder / "kept.wrl";
  folder.Write("kept.wrl", "old world");
  // A work plane is no triangle area: the surfaces stage refuses it.
  CEntityKey notASurface;
  {
    // The holder creates the plane and fills in the key; it is released at the end of the block,
    // before the plan reads the plane.
    CEntityHolderW<CTessWorkPlane> plane(&db, notASurface, CTessWorkPlane::kTypeNumber);
  }
  // The error has to reach the caller, and the file that was there before has to stay as it was.
  EXPECT_ANY_THROW(Write(Group({TessellationSource({notASurface})}), file));
  EXPECT_EQ(ReadText(file), "old world");
  // ZEL begins the names of the temporary files. npos means that the name does not start with it,
  // so a failed run also has to clear up after itself.
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("ZEL", 0), std::string::npos) << "temporary file left";
}

TEST_F(VRMLWriterPlanTest, ToolpathsInTheirToolFrameAddAViewAndBoundariesLieFlatAboveTheScene) {
  constexpr std::int32_t kRasterPasses = 5124, kBoundingBox = 5157;
  // The plan type decides what the writer makes of a toolpath: this number gives lines and a view
  // along the tool axis, the bounding box number a boundary.
  const CEntityKey toolpath = ToolpathSource({Frag(ToolpathType::Mill, {{0, 0, 5}, {10, 0, 7}})}, kRasterPasses,
                                             ParameterId::MachiningPasses, CollectionType::Toolpath, 30 * kPi / 180);
  const CEntityKey boundary = ToolpathSource({Frag(ToolpathType::Mill, {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}})},
                                             kBoundingBox, ParameterId::Boundaries, CollectionType::Boundary);
  const std::filesystem::path file = folder / "tool.wrl";
  ASSERT_TRUE(Write(Group({toolpath, boundary}), file));
  const std::string text = ReadText(file);
  // The angle went in as radians and is written in degrees, B30.
  EXPECT_NE(text.find("description \"ToolAxis A0 B30 C0\"\n"), std::string::npos);
  int views = 0;
  // The search goes on one character after the last match, so no node is counted twice.
  for (std::size_t at = text.find("Viewpoint\n"); at != std::string::npos; at = text.find("Viewpoint\n", at + 1)) ++views;
  // The view along the tool axis is one of the eleven.
  EXPECT_EQ(views, 11);
  // The boundary's three points come last, all at the top of the scene box (the frag's own box, up to z 7)
  // plus 3.
  const std::size_t last = text.rfind("geometry IndexedLineSet {");
  ASSERT_NE(last, std::string::npos);
  // "point [" and its line end are 8 characters, so reading starts at the first coordinate line.
  std::istringstream lines(text.substr(text.find("point [\n", last) + 8));
  std::string line;
  int points = 0;
  while (std::getline(lines, line) && line != "]") {
    double x, y, z;
    ASSERT_EQ(std::sscanf(line.c_str(), "%lf %lf %lf,", &x, &y, &z), 3);
    // The boundary was given at z 0; the toolpath reaches z 7, and 7 + 3 = 10.
    EXPECT_NEAR(z, 10.0, 1e-6) << line;
    ++points;
  }
  // The count makes sure that the loop did not end at once with no height checked.
  EXPECT_EQ(points, 3);
}

}  // namespace

namespace {

TEST_F(TransformPlansTest, DialogFactoryGivesTheWorkPlaneSheetAndTheFileSheet) {
  const CEntityKey transform = Create(TransformPlanTypes::Toolpath);
  const std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(&db, transform);
  // The factory picks the sheet by the plan's type. The cast gives null for any other sheet, so
  // ASSERT stops the test before the pointer is used.
  ASSERT_NE(dynamic_cast<CWorkPlaneDlg*>(sheet.get()), nullptr);
  EXPECT_EQ(sheet->PageTemplates(), std::vector<std::int32_t>{CWorkPlaneDlg::kWorkPlanePage});
  const CEntityKey writer = Create(CVRMLWriterPlan::kTypeNumber);
  const std::unique_ptr<CPlanBaseDlg> file = CreatePlanDialog(&db, writer);
  const auto* vrml = dynamic_cast<CVRMLWriterDlg*>(file.get());
  ASSERT_NE(vrml, nullptr);
  EXPECT_EQ(vrml->FileKind(), 8);
  // The sheet has to edit the same parameter from which the writer plan takes its file name.
  EXPECT_EQ(vrml->FileParameter(), ParameterId::FileName);
}

}  // namespace

// The bitmap writer plan: what it draws of a plan of plans, how it fits the picture, its axes and the file it
// leaves (or does not) on disk. Rendering needs no display: Mesa's surfaceless platform is asked for.
namespace {

// The lambda runs while the program's globals are set up, ahead of the test bodies, so the
// environment is in place before anything is rendered. The 1 lets setenv replace a platform that
// is already set.
const bool kNoDisplay = [] {
  unsetenv("DISPLAY");
  setenv("EGL_PLATFORM", "surfaceless", 1);
  return true;
}();

class BitmapWriterPlanTest : public TransformToolpathTest {
protected:
  // The writer draws collections through their display evaluators, which are registered here on
  // top of the toolpath classes.
  BitmapWriterPlanTest() {
    RegisterDrawingCollectionEvaluators();
    RegisterSurfaceCollectionEvaluators();
    RegisterToolpathCollectionDisplay();
  }
  CEntityKey Writer(CEntityKey group, const std::filesystem::path& file,
                    std::vector<std::pair<ParameterId, std::u16string>> texts = {}) {
    const CEntityKey plan = Create(CBitmapWriterPlan::kTypeNumber);
    Edit(plan, [&](CPlanBase& p) {
      p.SetInputKey(ParameterId::Entities, group);
      p.SetDefaultExpression(ParameterId::FileName, u"\"" + CString::FromUtf8(file.string()) + u"\"");
      p.SetDefaultExpression(ParameterId::ViewToolAxis, u"[r: 0, 0, 0]");
      p.SetDefaultExpression(ParameterId::DrawAxes, u"false");
      // Applied last, so a test can override the view and the axes set above as well as add
      // settings of its own.
      for (const auto& [id, text] : texts) p.SetDefaultExpression(id, CString(text));
    });
    return plan;
  }
  bool Run(CEntityKey plan) { return CreatePlanEvaluator(&db, plan)->Run(nullptr); }

  // A flat rectangle of two triangles from (0, 0) to (w, h) at z 0.
  CEntityKey Rectangle(float w, float h) {
    // The triangles share the diagonal from (0, 0) to (w, h), and both run anticlockwise seen from
    // above, so they face the same way.
    return TessellationSource({Mesh({{0, 0, 0}, {w, 0, 0}, {w, h, 0}, {0, 0, 0}, {w, h, 0}, {0, h, 0}})});
  }
};

TEST_F(BitmapWriterPlanTest, AnEmptyPlanOfPlansWritesNothing) {
  const std::filesystem::path file = folder / "none.png";
  // As with the VRML writer, an empty group is a success without a file.
  EXPECT_TRUE(Run(Writer(Group({}), file)));
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(BitmapWriterPlanTest, PlansOfUndrawnTypesLeaveTheBackgroundAlone) {
  const std::filesystem::path file = folder / "background.png";
  const CEntityKey boundary = ToolpathSource({Frag(ToolpathType::Mill, {{0, 0, 0}, {10, 0, 0}})}, 5157, ParameterId::Boundaries,
                                             CollectionType::Boundary);
  // The axes are switched on, and still every sampled pixel is background: with nothing drawn from
  // the group, no axes appear either.
  ASSERT_TRUE(Run(Writer(Group({boundary}), file,
                         {{ParameterId::BitmapBackgroundColourR, u"10"}, {ParameterId::BitmapBackgroundColourG, u"20"},
                          {ParameterId::BitmapBackgroundColourB, u"30"}, {ParameterId::DrawAxes, u"true"}})));
  const testing_support::PngImage image = testing_support::ReadPng(file.string());
  ASSERT_TRUE(image.ok);
  // No size is set here, so this is also a check of the default, 600 by 450.
  ASSERT_EQ(image.width, 600);
  ASSERT_EQ(image.height, 450);
  // A sample in every seventh row and column is enough to find a shape; the tolerance of 0 also
  // makes the background colour exact.
  for (int y = 0; y < image.height; y += 7)
    for (int x = 0; x < image.width; x += 7)
      ASSERT_TRUE(testing_support::Near(image.At(x, y), {10, 20, 30}, 0)) << x << ", " << y;
}

TEST_F(BitmapWriterPlanTest, ABoxTwiceAsWideAsHighFillsTheWidth) {
  const std::filesystem::path file = folder / "wide.png";
  ASSERT_TRUE(Run(Writer(Group({Rectangle(20, 10)}), file, {{ParameterId::BitmapDrawType, u"1"}})));
  const testing_support::PngImage image = testing_support::ReadPng(file.string());
  ASSERT_TRUE(image.ok);
  // The corner lies above the rectangle's first row, 75, so it shows the plain background.
  const testing_support::Rgb background = image.At(0, 0);
  const auto drawn = [&](int x, int y) { return !testing_support::Near(image.At(x, y), background, 2); };
  // 600 pixels for 20 units: 10 units take 300 rows, centred from row 75.
  for (const int x : {1, 300, 598}) {
    // At 30 pixels a unit the rectangle covers rows 75 to 374, since (450 - 300) / 2 = 75. Rows 77
    // and 372 lie just inside and 72 and 378 just outside, which leaves a few pixels for the edge.
    // Columns 1 and 598 show that it reaches both sides.
    EXPECT_TRUE(drawn(x, 225)) << x;
    EXPECT_TRUE(drawn(x, 77)) << x;
    EXPECT_TRUE(drawn(x, 372)) << x;
    EXPECT_FALSE(drawn(x, 72)) << x;
    EXPECT_FALSE(drawn(x, 378)) << x;
  }
}

TEST_F(BitmapWriterPlanTest, BitmapDrawTypesMapToSurfaceDrawTypes) {
  const CEntityKey plan = Writer(Group({}), folder / "unused.png");
  // The evaluator is created but not run: the mapping can be asked without a picture.
  const std::unique_ptr<EvaPlan> evaluator(CreatePlanEvaluator(&db, plan));
  auto* writer = dynamic_cast<EvaBitmapWriterPlan*>(evaluator.get());
  ASSERT_NE(writer, nullptr);
  // Each pair is a bitmap draw type and the surface draw type it stands for. 7 and -1 are not
  // known values and give 0.
  const std::pair<int, int> cases[] = {{0, 2}, {1, 11}, {2, 13}, {3, 14}, {4, 15}, {7, 0}, {-1, 0}};
  for (const auto& [value, drawType] : cases) EXPECT_EQ(writer->SurfaceDrawType(value), drawType) << value;
  // The entry comes from the lookup of 7 in the loop above, so this check has to follow it.
  EXPECT_EQ(writer->drawTypeMap.count(7), 1u) << "an unknown value joins the map";
  EXPECT_EQ(writer->GetXGlyph(), 'X');
  EXPECT_EQ(writer->GetZGlyph(), 'Z');
}

TEST_F(BitmapWriterPlanTest, AxesFollowTheirLengthAndTickSettings) {
  // With a length of 100, a distance of 10 puts ticks at 10, 20 and so on to 90, nine in all, and
  // a distance of 200 leaves none. A distance of 0.001 would ask for more than ninety thousand,
  // but drawing stops at 1001.
  struct Case {
    const char16_t* length;
    const char16_t* distance;
    bool drawn;
    int ticks;
  };
  // Fixed length 100: head 3.33, ticks below 93.33. A length of 0.0001 draws nothing at all.
  const Case cases[] = {{u"0.0001", u"5", false, 0}, {u"100", u"200", true, 0}, {u"100", u"10", true, 9},
                        {u"100", u"0.001", true, 1001}};
  for (const Case& c : cases) {
    // A new backend for each case keeps one case's settings out of the next. It is installed
    // before the writer is made and run.
    auto backend = std::make_shared<CMapSettingsBackend>();
    KernelSettings::InstallBackend(backend);
    KernelSettings& settings = KernelSettings::Get();
    const CString axes = u"6.0\\Options\\Axes";
    ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, axes, u"FixedLengthBool", u"1"));
    ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, axes, u"Length", CString(c.length)));
    ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, axes, u"GraticuleBool", u"1"));
    ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, axes, u"GraticuleDistance", CString(c.distance)));
    ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, axes, u"Lettering", u"0"));
    const CEntityKey plan = Writer(Group({Rectangle(20, 10)}), folder / "axes.png", {{ParameterId::DrawAxes, u"true"}});
    // The evaluator is kept instead of going through Run, because the axes and the tick count are
    // read from it afterwards.
    const std::unique_ptr<EvaPlan> evaluator(CreatePlanEvaluator(&db, plan));
    auto* writer = dynamic_cast<EvaBitmapWriterPlan*>(evaluator.get());
    ASSERT_NE(writer, nullptr);
    ASSERT_TRUE(writer->Run(nullptr));
    EXPECT_EQ(writer->axes.fixedLength, true);
    EXPECT_EQ(writer->ticksDrawn, c.ticks) << CString(c.length).ToUtf8() << " / " << CString(c.distance).ToUtf8();
    // The X axis from the origin, the rectangle's corner, runs along its lower edge in the axes' black.
    const testing_support::PngImage image = testing_support::ReadPng((folder / "axes.png").string());
    ASSERT_TRUE(image.ok);
    // At 30 pixels a unit, column 150 is 5 units along X, and row 374 is the last row of the
    // rectangle.
    EXPECT_EQ(testing_support::ColourNear(image, 150, 374, 1, {0, 0, 0}, 40), c.drawn) << CString(c.length).ToUtf8();
  }
  // The backend is shared by the whole process, so later tests must not find this one's axis
  // settings.
  KernelSettings::InstallBackend(KernelSettings::MakeProductionBackend());
}

TEST_F(BitmapWriterPlanTest, AViewOfFewerThanThreeAnglesIsRefused) {
  // The number of angles decides: three pass, two or none do not. Validate works on the parameters
  // alone, so no picture is made.
  const std::pair<const char16_t*, bool> cases[] = {
      {u"[r: 0, 0, 0]", true}, {u"[r: 35.264, -30, 0]", true}, {u"[r: 0, 0]", false}, {u"[r: ]", false}};
  for (const auto& [angles, valid] : cases) {
    const CEntityKey plan = Writer(Group({}), folder / "v.png", {{ParameterId::ViewToolAxis, angles}});
    EvaPlan evaluator(&db, plan);
    EXPECT_EQ(evaluator.Validate(), valid) << CString(angles).ToUtf8();
  }
}

// A picture whose pixels would not fit the machine's memory is refused before anything is drawn or written,
// naming the size and the count; the limit follows the machine's memory.
TEST_F(BitmapWriterPlanTest, APictureLargerThanTheMachineHoldsIsRefusedBeforeAnyIsDrawn) {
  const auto previous = SetMemoryBudgetFunction([]() -> std::uint64_t { return 1ull << 30; });
  const std::filesystem::path file = folder / "huge.png";
  const CEntityKey plan = Writer(Group({Rectangle(20, 10)}), file,
                                 {{ParameterId::BitmapWidth, u"16384"}, {ParameterId::BitmapHeight, u"16384"}});
  // If Run does not throw, this text stays and the comparison below shows it.
  std::string refusal = "(no failure)";
  try {
    Run(plan);
  } catch (const CException& e) {
    refusal = e.Text().ToUtf8();
  }
  EXPECT_EQ(refusal,
            "BitmapWidth 16384 would make 268435456 pixels: more than the 53687091 this machine can hold. Nothing "
            "was computed.");
  EXPECT_FALSE(std::filesystem::exists(file));
  // The function is global, so the former one is put back for the tests that follow. The exception
  // was caught above, so this line is reached after a refusal as well.
  SetMemoryBudgetFunction(previous);
}

TEST_F(BitmapWriterPlanTest, ASaveThatCannotBeMadeFailsTheRunAndKeepsTheTarget) {
  const std::filesystem::path missing = folder / "no such folder" / "a.png";
  // The writer does not create the missing folder; the run fails with a file exception.
  EXPECT_THROW(Run(Writer(Group({Rectangle(20, 10)}), missing)), CFileException);
  EXPECT_FALSE(std::filesystem::exists(missing));
  // A complete run replaces the previous picture and leaves no temporary file.
  const std::filesystem::path file = folder / "kept.png";
  // This text is no PNG, so a picture that can be read afterwards proves that the file was
  // replaced.
  folder.Write("kept.png", "old picture");
  ASSERT_TRUE(Run(Writer(Group({Rectangle(20, 10)}), file)));
  EXPECT_TRUE(testing_support::ReadPng(file.string()).ok);
  for (const auto& entry : std::filesystem::directory_iterator(folder.path()))
    EXPECT_EQ(entry.path().filename().string().rfind("ZEL", 0), std::string::npos) << "temporary file left";
}

// A writer plan as a later version would store it.
class CLaterBitmapWriterPlan : public CBitmapWriterPlan {
public:
  // Only the leading version word differs, with 2 in front of an ordinary base record, so that
  // word alone has to cause the refusal.
  void Write(EntityArchive& archive) const override {
    archive.WriteInt(2);
    CPlanBase::Write(archive);
  }
};

TEST_F(BitmapWriterPlanTest, RecordsOfAnotherVersionAreRefused) {
  PlanMemoryArchive archive;
  CLaterBitmapWriterPlan().Write(archive);
  archive.StartReading();
  CBitmapWriterPlan read;
  // Caught by hand and not with EXPECT_THROW, because the message number is checked too.
  try {
    read.Read(archive);
    ADD_FAILURE() << "a version 2 record was read";
  } catch (const CEntityArchiveException& error) {
    EXPECT_EQ(error.MessageId(), 8012);
  }
  PlanMemoryArchive current;
  CBitmapWriterPlan().Write(current);
  current.StartReading();
  // The plan that has just refused a record reads a current one: a refused read leaves it usable.
  EXPECT_NO_THROW(read.Read(current));
}

TEST_F(BitmapWriterPlanTest, TheSheetShowsTheBackgroundAndTheStandardViewOfTheAngles) {
  const CEntityKey plan = Writer(Group({}), folder / "s.png",
                                 {{ParameterId::BitmapBackgroundColourR, u"1"}, {ParameterId::BitmapBackgroundColourG, u"2"},
                                  {ParameterId::BitmapBackgroundColourB, u"3"}});
  {
    const std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(&db, plan);
    auto* dialog = dynamic_cast<CBitmapWriterDlg*>(sheet.get());
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->Tabs().size(), 1u);
    // The page's fields are filled from the plan by this call, so it comes before the checks.
    dialog->general->UpdateControls(true);
    // From the lowest byte up this is red 1, green 2 and blue 3, with a 1 in the top byte.
    EXPECT_EQ(dialog->general->buttonColour, 0x01030201u);
    EXPECT_EQ(dialog->general->viewSelection, 4) << "no rotation is the top view";
  }
  const CEntityKey turned =
      Writer(Group({}), folder / "t.png", {{ParameterId::ViewToolAxis, u"[r: 1, 2, 3]"}});
  CBitmapWriterDlg other(&db, turned);
  other.general->UpdateControls(true);
  // The angles 1, 2, 3 belong to no standard view, so the page reports none instead of a near one.
  EXPECT_EQ(other.general->viewSelection, CBitmapWriterGeneralPage::kNoStandardView);
}

// The view is chosen from the list of standard views; angles of none are one more entry, kept as they are.
TEST_F(BitmapWriterPlanTest, TheSheetListsTheStandardViews) {
  // OnInitDialog comes first and UpdateControls then fills the controls. The search does not stop
  // at the first match, so a second control for the view would be noticed.
  const auto viewList = [](CBitmapWriterDlg& sheet) -> CPlanParameterCtrl* {
    sheet.general->OnInitDialog();
    sheet.general->UpdateControls(true);
    CPlanParameterCtrl* found = nullptr;
    for (const auto& control : sheet.general->Controls())
      if (control->ParameterId() == ParameterId::ViewToolAxis) {
        EXPECT_EQ(found, nullptr) << "one control for the view";
        found = control.get();
      }
    return found;
  };
  CBitmapWriterDlg sheet(&db, Writer(Group({}), folder / "v.png", {{ParameterId::ViewToolAxis, u"[r: 1, 2, 3]"}}));
  CPlanParameterCtrl* list = viewList(sheet);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->GetKind(), CPlanParameterCtrl::Kind::ComboBox);
  // Ten standard views at 0 to 9, and the plan's own angles as one more entry at 10.
  ASSERT_EQ(list->Window().items.size(), 11u);
  EXPECT_EQ(list->Window().items[4], CString(u"Top View"));
  EXPECT_EQ(list->Window().items[6], CString(u"Isometric 0"));
  EXPECT_EQ(list->Window().items[10], CString(u"[r: 1, 2, 3]"));
  EXPECT_EQ(list->Window().selection, 10);
  // Choosing the angles' own entry changes nothing.
  CControlWindow entered = list->Window();
  list->Edit(entered);
  list->Apply();
  EXPECT_FALSE(sheet.general->viewChosen);
  EXPECT_EQ(list->Window().items[10], CString(u"[r: 1, 2, 3]"));
  // Choosing a view writes its angles, and the list then shows it chosen.
  for (const int view : {4, 6}) {
    entered.selection = view;
    list->Edit(entered);
    list->Apply();
    EXPECT_EQ(sheet.GetParameterText(ParameterId::ViewToolAxis), StandardViewAnglesText(view, 15));
    // The list shows the new choice only after it has been refreshed from the plan.
    list->Refresh(true);
    EXPECT_EQ(list->Window().selection, view);
    // The angles now match a standard view, so the extra eleventh entry is gone.
    EXPECT_EQ(list->Window().items.size(), 10u);
  }
}

}  // namespace
namespace {

TEST_F(BitmapWriterPlanTest, ASurfaceCollectionAnswersAPickRay) {
  const CEntityKey source = Rectangle(20, 10);
  CEntityKey surfaces;
  {
    CEntityHolderR<CPlanBase> plan(&db, source, true);
    // The first output of the source plan is the collection of surfaces that is picked from.
    surfaces = plan->GetOutputKeyAt(0);
  }
  // The rectangle's diagonal is y = x / 2, so (5, 3) lies over one triangle and (15, 3) over the
  // other. At x 30 the ray passes beside the rectangle, which ends at 20.
  struct Case {
    double x, y;
    int drawType;
    bool triangle;
  };
  // Shaded, the ray finds the face under it (its hit, one unit below the ray's origin, beats every vertex's
  // distance from the ray); in the edge-only wireframe mode only edges and points can answer.
  const Case cases[] = {{5, 3, 13, true}, {15, 3, 13, true}, {30, 3, 13, false}, {5, 3, 14, false}};
  for (const Case& c : cases) {
    EvaluatorHolder<EvaSurfaceCollection> collection;
    collection.Assign(CreateDisplayEvaluator(&db, surfaces, c.drawType, c.drawType, 0));
    // The collection's children are brought up to date before the pick query is fed from it.
    collection->UpdateChildren(true);
    // The ray starts one unit above the face and points straight down; the two vectors after it
    // are the X and Y directions across it.
    CPickQuery query({c.x, c.y, 1}, {0, 0, -1}, {1, 0, 0}, {0, 1, 0}, 0.1, 0);
    FeedPickCollection(query, *collection.get(), c.drawType);
    EXPECT_EQ(query.triangleFound == 1, c.triangle) << c.x << " / " << c.drawType;
    if (c.triangle) {
      EXPECT_NEAR(query.hitPoint.z, 0.0f, 1e-5f);
      // The ray starts at z 1 and hits at z 0, a distance of 1, whose square is 1 too.
      EXPECT_NEAR(query.bestDistanceSquared, 1.0, 1e-6);
    }
  }
}

}  // namespace
