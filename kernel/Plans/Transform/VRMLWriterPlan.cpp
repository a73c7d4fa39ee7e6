#include "Plans/Transform/VRMLWriterPlan.h"

#include <algorithm>
#include <array>
#include <cerrno>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityAttributes.h"
#include "Database/EntityAttributesHolder.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/EvaluatorHolder.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Quaternion.h"
#include "Machining/BoxSets/SurfaceFeeds.h"
#include "Machining/Toolpaths/EvaToolpathFrag.h"
#include "Machining/Toolpaths/ToolpathMoveIterator.h"
#include "Macro/MacroType.h"
#include "PlanFramework/PlanOfPlans.h"
#include "Plans/Transform/WriterPlanInput.h"
#include "PlanFramework/PlanParameter.h"
#include "PlanFramework/PlanProgress.h"
#include "Render/VRMLWriter.h"
#include "Runtime/Exceptions.h"
#include "Runtime/FileException.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/SafeFileReplacement.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Tessellation/Entities/TessBase.h"
#include "Machining/Toolpaths/ToolpathFrag.h"
#include "Tessellation/Evaluators/EvaTessArea.h"
#include "Runtime/Ids.h"

namespace {

constexpr std::int32_t kClassVersion = 1;
constexpr std::int32_t kStockModelEntity = 5105;

enum class PlanRole { Toolpaths, Stock, Tessellation, Boundaries, Stock2D, Other };

PlanRole RoleOf(std::int32_t planType) {
  static constexpr std::array kToolpathPlans = {5124, 5130, 5131, 5132, 5133, 5135, 5136, 5138, 5142, 5143,
                                                5144, 5145, 5146, 5148, 5149, 5151, 5152, 5163, 5164, 5165,
                                                5166, 5167, 5170, 5171, 5172, 5173, 5174, 5178, 5179, 5186,
                                                5189, 5196, 5198, 5207, 5209, 5215, 5216, 5217, 5223};
  static constexpr std::array kBoundaryPlans = {5157, 5159, 5160, 5168, 5169, 5181, 5182, 5183, 5184, 5199, 5200};
  if (std::find(kToolpathPlans.begin(), kToolpathPlans.end(), planType) != kToolpathPlans.end())
    return PlanRole::Toolpaths;
  if (std::find(kBoundaryPlans.begin(), kBoundaryPlans.end(), planType) != kBoundaryPlans.end())
    return PlanRole::Boundaries;
  switch (planType) {
    case 5141: return PlanRole::Stock;
    case 5156: case 5177: case 5190: return PlanRole::Tessellation;
    case 5211: return PlanRole::Stock2D;
    default: return PlanRole::Other;
  }
}

// The colour key at a slot of an entity's attributes. Types whose colour settings give one colour (every type
// with the default settings) have a one-slot list, and their one colour is what every slot of the type shows:
// a slot beyond the list takes slot 0, never a key past the end. An entity with no colour at all gives the
// null key, which the writer refuses as a missing record.
CEntityKey ColourAt(CEntityDatabase* database, const CEntityKey& entity, int slot) {
  const CEntityAttributesHolderR attributes(database, entity, true);
  const int count = attributes->GetColourCount();
  if (count == 0) return CEntityKey();
  return attributes->GetColourAt(slot >= 0 && slot < count ? slot : 0);
}

int FragColourSlot(CEntityDatabase* database, const EvaToolpathFrag& frag) {
  return ToolpathDrawClass(database->GetEntityTypeNumber(frag.Frag().sourceKey));
}

// A plan's output that is not set is a missing record (8018); opening it as the collection named refuses
// another kind of record (8026). Which plan class made it does not matter, so transform plans pass.
CEntityKey RequireOutput(const CEntityKey& key) {
  if (key.IsNull()) ThrowAtSourceLocation("Plans\\VRMLWriterPlan", __LINE__, MessageId::RecordNotOfExpectedType);
  return key;
}

// Feeds one fragment's moves to the writer as one polyline.
void EmitFragmentMoves(ToolpathMoveIterator& it, CVRMLWriter& writer) {
  bool continues = false;
  do {
    const FragMove& m = it.move;
    if (!m.valid) continue;
    if (m.planarArc)
      writer.DrawArcStrip(m.clockwise, ToVector3f(m.start), ToVector3f(m.centre), ToVector3f(m.end), continues, 1);
    else if (m.verticalArc)
      writer.DrawArcStrip3D(m.verticalDirection, m.start, m.centre, m.end, continues, 1);
    else
      writer.DrawLineSegment(ToVector3f(m.start), ToVector3f(m.end), continues, 0);
    continues = true;
  } while (it.Next());
  writer.EndPrimitive();
}

}  // namespace

CVRMLWriterPlan::CVRMLWriterPlan() : CPlanBase(kTypeNumber) {
  AddInput(ParameterId::Entities, PlanLinkKind::Dependency);
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               u"GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(PlanInstance(), 2) + \".wrl\"", u"true",
               u"true", 0);
  AddBoolParameter(ParameterId::OutputNormals, true);
  AddBoolParameter(ParameterId::Compressed, true);
  AddIntParameter(ParameterId::CompressionLevel, -1);
}

void CVRMLWriterPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CVRMLWriterPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool EvaVRMLWriterPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  const EntityList plans = WriterPlanInput(*this, ParameterId::Entities);
  bool outputNormals = true;
  GetParameter(ParameterId::OutputNormals, outputNormals);
  if (plans.GetCount() == 0) return true;

  std::int32_t level = -1;
  GetParameter(ParameterId::CompressionLevel, level);
  bool compressed = true;
  GetParameter(ParameterId::Compressed, compressed);
  const CString fileName = GetStringParameter(ParameterId::FileName);

  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;

  // The world goes to a temporary file beside the target, which it replaces only when complete: a run that
  // fails keeps the previous world.
  CSafeFileReplacement replacement(fileName);
  if (replacement.TemporaryPath().IsEmpty()) throw CFileException(errno ? errno : EACCES, fileName);
  CBox3f origin;
  origin.AddPoint(CVector3f(0.0f, 0.0f, 0.0f));
  CVRMLWriter writer(origin, database, replacement.TemporaryPath(), compressed, level, fileName);

  EntityList boundaries;
  const int n = plans.GetCount();
  for (int k = 1; k <= n; ++k) {
    const float end = static_cast<float>(k) / static_cast<float>(n);
    const CTypedDtbObjectPtrR<CPlanBase> plan(database, plans[k - 1], true);
    const PlanRole role = RoleOf(plan->GetPlanType());
    switch (role) {
      case PlanRole::Toolpaths: {
        const CTypedDtbObjectPtrR<CTessBoundaryCollection> toolpath(
            database, RequireOutput(plan->GetOutputKeyAt(0)), true);
        if (toolpath->toolData.HasKind()) {
          writer.SetToolAxis(toolpath->toolData.rotationA, toolpath->toolData.rotationB,
                             toolpath->toolData.rotationC);
          CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::StoreToolpathsStage, end);
          WriteToolpaths(writer, toolpath->members, stage);
        }
        break;
      }
      case PlanRole::Stock:
      case PlanRole::Stock2D: {
        const CTypedDtbObjectPtrR<CTessCollection> surfaces(
            database, RequireOutput(plan->GetOutputKey(ParameterId::Tessellations)), true);
        writer.SetToolAxis(surfaces->GetRotationA(), surfaces->GetRotationB(), surfaces->GetRotationC());
        if (role == PlanRole::Stock2D) {
          CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::StoreToolpathsStage, end);
          WriteToolpaths(writer, surfaces->members, stage);
        } else {
          CProgressScope stage = CProgressScope::ConstructStage(
              run, outputNormals ? MessageId::StoreSmoothSurfacesStage : MessageId::StoreSurfacesStage, end);
          WriteSurfaces(writer, surfaces->members, stage, outputNormals);
        }
        break;
      }
      case PlanRole::Tessellation: {
        writer.SetToolAxis(0.0, 0.0, 0.0);
        const CTypedDtbObjectPtrR<CEntityCollection> surfaces(
            database, RequireOutput(plan->GetOutputKeyAt(0)), true);
        CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::StoreSurfacesStage, end);
        WriteSurfaces(writer, surfaces->members, stage, false);
        break;
      }
      case PlanRole::Boundaries:
        boundaries.Add(RequireOutput(plan->GetOutputKey(ParameterId::Boundaries)));
        break;
      case PlanRole::Other: break;
    }
    run.SetProgress(end);
  }

  writer.SetBoundaryHeight(writer.sceneBox.zmax + 3.0f);
  writer.sceneBox.zmax += 3.0f;
  if (boundaries.GetCount() > 0) {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::StoreBoundariesStage, 1.0f);
    WriteBoundaries(writer, boundaries, stage);
  }
  run.SetProgress(1.0f);
  writer.Close();
  replacement.Commit();
  return true;
}

void EvaVRMLWriterPlan::WriteToolpaths(CVRMLWriter& writer, const EntityList& members, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    EvaluatorHolder<EvaToolpathFrag> frag;
    frag.Assign(CreateTessEvaluator(database, members[i], CQuaternion(), Depth()));
    writer.sceneBox.AddBox(*frag->GetBox());
    ToolpathMoveIterator it;
    it.Open(*frag.get(), false);
    EmitFragmentMoves(it, writer);
    writer.WriteLineSet(ColourAt(database, members[i], FragColourSlot(database, *frag.get())));
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
}

void EvaVRMLWriterPlan::WriteSurfaces(CVRMLWriter& writer, const EntityList& members, CProgressScope& progress,
                                      bool smooth) {
  CEntityDatabase* database = GetDatabase();
  const int n = members.GetCount();
  for (int i = 0; i < n; ++i) {
    // A stock model is stored in the tool frame; evaluated turned back, the writer's tool rotation brings its
    // triangles to their stored place.
    CQuaternion rotation;
    if (smooth && database->GetEntityTypeNumber(members[i]) == kStockModelEntity)
      rotation = writer.ToolRotation().Conjugate();
    EvaluatorHolder<EvaTessArea> area;
    area.Assign(CreateTessEvaluator(database, members[i], rotation, Depth()));
    writer.sceneBox.AddBox(*area->GetBox());
    FeedVRMLSurface(writer, area.get());
    const CEntityKey colour = ColourAt(database, members[i], 0);
    if (smooth)
      writer.WriteSmoothFaceSet(colour);
    else
      writer.WriteFaceSet(colour);
    progress.SetProgress(static_cast<float>(i + 1) / static_cast<float>(n));
  }
}

void EvaVRMLWriterPlan::WriteBoundaries(CVRMLWriter& writer, const EntityList& collections, CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const int n = collections.GetCount();
  for (int c = 0; c < n; ++c) {
    const CTypedDtbObjectPtrR<CTessBoundaryCollection> boundary(database, collections[c], true);
    if (boundary->toolData.HasKind()) {
      writer.SetToolAxis(boundary->toolData.rotationA, boundary->toolData.rotationB, boundary->toolData.rotationC);
      for (int i = 0; i < boundary->members.GetCount(); ++i) {
        const CEntityKey member = boundary->members[i];
        EvaluatorHolder<EvaToolpathFrag> frag;
        frag.Assign(CreateTessEvaluator(database, member, CQuaternion(), Depth()));
        const CBox3f& box = *frag->GetBox();
        writer.sceneBox.AddBox(box);
        const float middle = 0.5f * (writer.sceneBox.zmin + writer.sceneBox.zmax);
        writer.sceneBox.AddPoint(CVector3f(box.xmin, box.ymin, middle));
        writer.sceneBox.AddPoint(CVector3f(box.xmax, box.ymax, middle));
        ToolpathMoveIterator it;
        it.Open(*frag.get(), false);
        it.SetFixedZ(writer.boundaryHeight);
        EmitFragmentMoves(it, writer);
        writer.WriteLineSet(ColourAt(database, member, FragColourSlot(database, *frag.get())));
      }
    }
    progress.SetProgress(static_cast<float>(c + 1) / static_cast<float>(n));
  }
}
