/*
 * Derives the working cutter and step limits from the plan's parameters, lets the pencil net find
 * its chains, and has the net build fillet surfaces over the toolpaths made from them. SetUp comes
 * first because it fills secondCutter and the two criteria that MakeFilletSurfaces hands to the
 * net's run. The net is given the evaluator itself and reaches its drops through the
 * DropPencilPoint methods, so the cutter and the model are state they share. The chains pass
 * through a collection of toolpaths that is reopened as an evaluator before the fillets are built
 * against it.
 */
#include "Plans/Passes/FilletSurfacesPlan.h"

#include <algorithm>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Geometry/Interval.h"
#include "Machining/BoxSets/EvaBoxSet.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

// The chains' toolpaths are told apart from the passes of pass plans by their order value.
constexpr std::int32_t kChainToolpathValue = 1000;
// A float literal widened to double, so the value is the float nearest to 0.0003; an exact
// comparison with the double 0.0003 would fail.
constexpr double kMinMoveLength = static_cast<double>(0.0003f);
constexpr double kFragRangeAllowance = static_cast<double>(0.1f);
const CQuaternion kIdentity(0, 0, 0, 1);

}  // namespace

CFilletSurfacesPlan::CFilletSurfacesPlan() : CMachiningBasePlan(kTypeNumber) {
  AddInput(ParameterId::ConstraintBoundaries, PlanLinkKind::Dependency, CEntityKey(), true);
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  DeclareParameters(kTypeNumber);
}

// The version goes ahead of the base record, and Read has to take them back in the same order.
void CFilletSurfacesPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CMachiningBasePlan::Write(archive);
}

void CFilletSurfacesPlan::Read(EntityArchive& archive) {
  // The check comes before the base reads its part, so a refused record leaves the base members as
  // they were.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CMachiningBasePlan::Read(archive);
}

bool CFilletSurfacesPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CMachiningBasePlan::CreateOutputs(evaluator);
  // AddOutput stands on the left of the && so that it runs even when the base returned false; the
  // other way round, the Tessellations output would be skipped after a base failure.
  return AddOutput(ParameterId::Tessellations, CollectionType::Surface, true) && base;
}

EvaFilletSurfacesPlan::EvaFilletSurfacesPlan(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record)
    : EvaFilletSurfacesPlan(database, key, record, std::make_unique<CPencilNet>()) {}

// Takes over ownership of the net; the shorter constructor delegates here with a fresh CPencilNet.
EvaFilletSurfacesPlan::EvaFilletSurfacesPlan(CEntityDatabase* database, const CEntityKey& key,
                                             const CPlanRecord* record, std::unique_ptr<CPencilNet> net)
    : EvaMachLocBasePlan(database, key, record), net_(std::move(net)) {}

EvaFilletSurfacesPlan::~EvaFilletSurfacesPlan() = default;

ToolBoxSet& EvaFilletSurfacesPlan::PencilBoundaries() { return *boundaryEvaluator; }

// Drops secondCutter, the bulged copy made in SetUp, whereas ProbeCutter hands out the plan's own
// cutter.
CPencilPoint EvaFilletSurfacesPlan::DropPencilPoint(double x, double y) {
  return DropPencilPointOn(*model, secondCutter, true, x, y);
}

// The same drop with visit marks that the caller keeps, so callers with stamps of their own do not
// share marks.
CPencilPoint EvaFilletSurfacesPlan::DropPencilPointWith(double x, double y, CDropVisitStamps& stamps) {
  return DropPencilPointOn(*model, secondCutter, true, x, y, &stamps);
}

bool EvaFilletSurfacesPlan::Execute(CPlanProgress* progress) {
  {
    // The fractions are end positions on the parent's progress: set-up runs to 0.1 and the main
    // stage from there to 1.0. The braces destroy the first scope before the second is
    // constructed.
    CProgressScope setUp = CProgressScope::ConstructStage(*progress, MessageId::BuildBoxSetStage, 0.1f);
    SetUp(setUp);
  }
  CProgressScope main = CProgressScope::ConstructStage(*progress, MessageId::MainStage, 1.0f);
  MakeFilletSurfaces(main);
  return true;
}

bool EvaFilletSurfacesPlan::SetUp(CProgressScope& progress) {
  stepCriteria.emplace(ReadStepCriteria());

  // The net drops the plan's cutter with its flat bottom bulged.
  mainCutterForSelectedDrops = true;
  // The bulge is put on a copy, so cutter keeps its flat bottom for the probes. It must be set
  // before pencilCriteria is constructed below, which is given secondCutter.
  secondCutter = cutter;
  secondCutter.SetFlatBulge(ReadReal(ParameterId::FlatBulgeFac));

  const double cell = ReadReal(ParameterId::PencilBigCellResolution);
  net_->Build(static_cast<float>(cell), 0.0f, this, 0.0, -1.0);

  // A cutter with a profile table reaches out to the x of its last entry, any other to its radius.
  // With a cell of 2 and a reach of 5 the margin becomes 2 * 2 + 5 = 9.
  const double outermost = cutter.profileTable.empty() ? cutter.radius : cutter.profileTable.back().x;
  const float margin = static_cast<float>(2.0 * cell + outermost);
  {
    CProgressScope build = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 0.8f);
    BuildMachiningBoxSet(model->AreaBox(), margin, build);
  }

  const double pencilVertical = ReadReal(ParameterId::PencilBiTangentMaxVerticalStepforward);
  const double pencilChord = ReadReal(ParameterId::PencilBiTangentMaxContactPointChordChange);
  const double pencilStep = ReadReal(ParameterId::PencilCellResolution);
  const double pencilMinHorizontal = ReadReal(ParameterId::PencilBiTangentMinHorizontalChange);
  pencilCriteria.emplace(pencilMinHorizontal, -1.0, pencilStep, pencilChord, pencilVertical, secondCutter, -1.0, -1.0);
  // The net judges its steps on the contact alone, whatever the cutter's profile.
  pencilCriteria->profileFlag = true;
  pencilCriteria->reserved = 1;
  return true;
}

bool EvaFilletSurfacesPlan::MakeFilletSurfaces(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  {
    CProgressScope run = CProgressScope::ConstructStage(progress, MessageId::MainStage, 0.9f);
    // Both optionals are dereferenced unchecked, so SetUp must have run on this evaluator before.
    net_->Run(*pencilCriteria, &*stepCriteria, run);
  }

  const double r = cutter.cornerRadius, radius = cutter.radius;
  const CToolpathToolData tool(r, 2.0 * radius, ReadAngle(ParameterId::ToolTaperAngle), radius,
                               ReadReal(ParameterId::ToolFluteLength), 2.0 * radius,
                               ReadInt(ParameterId::FluteBodyState), r, ReadAngle(ParameterId::ToolARotation),
                               ReadAngle(ParameterId::ToolBRotation), ReadAngle(ParameterId::ToolCRotation), RealList(),
                               ReadReal(ParameterId::ToolThicknessXY), 0.0, 0.0);
  // Starting from a null key keeps a repeated run from adding its chains to the collection of the
  // run before.
  passesCollection_ = CEntityKey();
  {
    // The holder lives only in this block, so the writing has ended before the collection is
    // marked changed and opened by the evaluator below.
    CEntityHolderW<CMachiningPassesCollection> collection(database, passesCollection_, CollectionType::MachiningPasses);
    collection->toolData = tool;
    const float dz = static_cast<float>(GetThicknessZ());
    for (CPencilChain& chain : net_->Chains()) {
      // The builder is a member used again for each chain: it is set up, filled, stored and
      // cleared within one turn, so that no moves of one chain end up in the toolpath of the next.
      builder.Setup(builderParameters, 0, kMinMoveLength);
      net_->AddChainToBuilder(builder, chain, dz, 0, 1);
      // A new list for each chain, since AddAll would otherwise add the frags of earlier chains
      // again.
      EntityList frags(false);
      CEntityKey toolpath;
      CProgressScope silent = CProgressScope::ConstructSilent();
      builder.StoreToolpath(toolpath, database, frags, ToolpathType::Mill, &silent, kChainToolpathValue);
      builder.Clear();
      collection->AddAll(frags);
    }
  }
  database->MarkEntityChanged(passesCollection_);

  EvaluatorHolder<ToolBoxSet> passes;
  passes.Assign(CreateTessEvaluator(database, passesCollection_, kIdentity, Depth()));
  // Two cutters of radius 5 give 5 + 5 + 0.1 = 10.1, so a model box from 0 to 100 in x is gridded
  // from -10.1 to 110.1.
  const float v = static_cast<float>(radius + passes->cutter.radius + kFragRangeAllowance);
  const CBox3f& extent = model->Grid().box;
  const CBox3f& surfaces = model->AreaBox();
  const float x[2] = {extent.xmin - v, extent.xmax + v};
  const float y[2] = {extent.ymin - v, extent.ymax + v};
  float z[2] = {surfaces.zmin - 10.0f, surfaces.zmax + 10.0f};
  // An empty box has no usable limits and is left out. Otherwise the range only grows: surfaces
  // from 0 to 20 give -10 to 30, and passes from -15 to 12 move the lower end to -25 while the
  // upper stays at 30.
  if (!passes->box.IsEmpty()) {
    z[0] = std::min(z[0], passes->box.zmin - 10.0f);
    z[1] = std::max(z[1], passes->box.zmax + 10.0f);
  }
  // Every cross-section point is lifted onto the passes: small cells keep the moves it looks at few.
  passes->BuildGrid(database, x, y, z, 2.0f, false, kIdentity);

  const int chains = static_cast<int>(net_->Chains().size());
  CLogFilePtr(LogSeverity::Information | LogSeverity::DiagnosticFlag, database)
      .AppendText(u"pencil chains ")
      .AppendInt(chains);

  const double bulge = ReadReal(ParameterId::FlatBulgeFac);
  CRotationAngles angles;
  angles.c = ReadAngle(ParameterId::ToolCRotation);
  angles.b = ReadAngle(ParameterId::ToolBRotation);
  angles.a = ReadAngle(ParameterId::ToolARotation);
  const double thin = ReadReal(ParameterId::FilletThinTol);
  const double interior = ReadReal(ParameterId::FilletEpsilonInterior);
  const std::int32_t facets = ReadInt(ParameterId::FilletNumberOfFacets);
  const EntityList surfacesMade = net_->BuildFilletSurfaces(database, boundaryEvaluator, facets, interior,
                                                            nullptr, thin, CQuaternion(angles), 0.0, bulge, *passes);
  AddListToPrimaryOutput(surfacesMade);
  return true;
}

void RegisterFilletSurfacesPlan() {
  // Entity class and evaluator are registered under the same type number, which is what pairs
  // them.
  RegisterEntityClass(CFilletSurfacesPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CFilletSurfacesPlan(); });
  RegisterPlanEvaluatorClass<EvaFilletSurfacesPlan>(CFilletSurfacesPlan::kTypeNumber);
}
