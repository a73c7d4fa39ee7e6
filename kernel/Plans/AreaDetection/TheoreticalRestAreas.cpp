#include <algorithm>
#include <numbers>

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Database/TessCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Machining/CutterQueries/ToolBoxSet.h"
#include "Machining/Toolpaths/ToolpathBuilder.h"
#include "Machining/Toolpaths/ToolpathKinds.h"
#include "Plans/AreaDetection/AreaDetectEvaluators.h"
#include "PlanFramework/PlanProgress.h"
#include "Plans/MachiningBase/MachiningPlanTypes.h"
#include "Runtime/Ids.h"
#include "Runtime/LogFilePtr.h"
#include "Runtime/LogSink.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrW.h"

namespace {

// The pencil passes are told apart from the passes of pass plans by their order value.
constexpr std::int32_t kPencilToolpathValue = 1000;
constexpr double kMinMoveLength = static_cast<double>(0.0003f);
const CQuaternion kIdentity(0, 0, 0, 1);

}  // namespace

EvaAreaDetectTheoreticalRestPlan::EvaAreaDetectTheoreticalRestPlan(CEntityDatabase* database, const CEntityKey& key,
                                                                   const CPlanRecord* record)
    : EvaAreaDetectTheoreticalRestPlan(database, key, record, std::make_unique<CPencilNet>()) {}

EvaAreaDetectTheoreticalRestPlan::EvaAreaDetectTheoreticalRestPlan(CEntityDatabase* database, const CEntityKey& key,
                                                                   const CPlanRecord* record,
                                                                   std::unique_ptr<CPencilNet> net)
    : EvaAreaDetectRestPlan(database, key, record), net_(std::move(net)) {
  restCheck = true;
}

EvaAreaDetectTheoreticalRestPlan::~EvaAreaDetectTheoreticalRestPlan() = default;

CPencilPoint EvaAreaDetectTheoreticalRestPlan::DropPencilPoint(double x, double y) {
  return DropPencilPointOn(*model, secondCutter, false, x, y);
}

CPencilPoint EvaAreaDetectTheoreticalRestPlan::DropPencilPointWith(double x, double y, CDropVisitStamps& stamps) {
  return DropPencilPointOn(*model, secondCutter, false, x, y, &stamps);
}

bool EvaAreaDetectTheoreticalRestPlan::PencilPointWithinLimits(const CPencilPoint& point) {
  return zRange.Contains(thicknessZ + point.z) && contactRange.Contains(point.contact.Normal(secondCutter).z);
}

bool EvaAreaDetectTheoreticalRestPlan::PencilSampleWithinLimits(const CPencilSample& sample) {
  return zRange.Contains(thicknessZ + sample.z) && contactRange.Contains(sample.contact.Normal(secondCutter).z);
}

bool EvaAreaDetectTheoreticalRestPlan::Execute(CPlanProgress* progress) {
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& run = progress ? static_cast<CProgressScope&>(*progress) : silent;
  {
    double cell = 0.0;
    if (!GetParameter(ParameterId::PencilBigCellResolution, cell))
      cell = ReadReal(ParameterId::PencilBigCellResolution);
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::BuildBoxSetStage, 0.1f);
    BuildDetectionBoxSet(static_cast<double>(1.3f) * cell, stage);
  }
  {
    CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::TheoreticalPencilPassesStage, 0.6f);
    BuildTheoreticalPencilPasses(stage);
  }
  CProgressScope stage = CProgressScope::ConstructStage(run, MessageId::DetectAreaAndOffsetStage, 1.0f);
  return DetectAreas(stage);
}

bool EvaAreaDetectTheoreticalRestPlan::BuildTheoreticalPencilPasses(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  WarnOfCoarseTriangulation();
  const double referenceRadius = ReadReal(ParameterId::RestReferenceToolShaftRadius);
  const double referenceCorner = ReadReal(ParameterId::RestReferenceToolCornerRadius);
  if (!(referenceRadius > ReadReal(ParameterId::ToolShaftRadius)) &&
      !(referenceCorner > ReadReal(ParameterId::ToolCornerRadius)))
    CLogFilePtr(LogSeverity::Warning, database)
        .AppendText(u"Reference cutter is not larger than target cutter.  [Are they the wrong way round?]");

  const double overThickness = ReadReal(ParameterId::RestReferenceToolOverThickness);
  const CCutterShape reference =
      CCutterShape::ConstructOffset(CCutterShape(referenceRadius, referenceCorner), 0.0, overThickness, 0.0);
  secondCutter = CCutterShape::ConstructOffset(reference, 0.0, thicknessZ, 0.0);
  thirdCutter = secondCutter;
  secondCutter.SetFlatBulge(ReadReal(ParameterId::FlatBulgeFac));
  mainCutterForSelectedDrops = false;

  net_->Build(static_cast<float>(ReadReal(ParameterId::PencilBigCellResolution)), 0.0f, this, 0.0, -1.0);

  const double flatAngle = ReadReal(ParameterId::FlatSensitivityAngle);
  const CPencilBiTangentCriteria pencilCriteria(
      ReadReal(ParameterId::PencilBiTangentMinHorizontalChange), -1.0, ReadReal(ParameterId::PencilCellResolution),
      ReadReal(ParameterId::PencilBiTangentMaxContactPointChordChange),
      ReadReal(ParameterId::PencilBiTangentMaxVerticalStepforward), secondCutter,
      flatAngle == -1.0 ? -1.0 : flatAngle * std::numbers::pi / 180.0, ReadReal(ParameterId::MinContactPointSlotLimit));
  const CStepCriteria stepCriteria = ReadStepCriteria();
  {
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::MainStage, 0.9f);
    net_->Run(pencilCriteria, &stepCriteria, stage);
  }

  const double r = reference.cornerRadius, radius = reference.radius;
  const CToolpathToolData tool(r, 2.0 * radius, 0.0, radius, r, 2.0 * radius, ReadInt(ParameterId::FluteBodyState), r,
                               ReadAngle(ParameterId::ToolARotation), ReadAngle(ParameterId::ToolBRotation),
                               ReadAngle(ParameterId::ToolCRotation), RealList(),
                               ReadReal(ParameterId::ToolThicknessXY), thicknessZ, 0.0);
  pencilPasses = CEntityKey();
  {
    CEntityHolderW<CMachiningPassesCollection> collection(database, pencilPasses, CollectionType::MachiningPasses);
    collection->toolData = tool;
    for (CPencilChain& chain : net_->Chains()) {
      builder.Setup(builderParameters, 0, kMinMoveLength);
      net_->WriteChain(builder, chain, static_cast<float>(thicknessZ), nullptr, true);
      EntityList frags(false);
      CEntityKey toolpath;
      CProgressScope silent = CProgressScope::ConstructSilent();
      builder.StoreToolpath(toolpath, database, frags, ToolpathType::Mill, &silent, kPencilToolpathValue);
      builder.Clear();
      collection->AddAll(frags);
    }
  }
  database->MarkEntityChanged(pencilPasses);

  EvaluatorHolder<ToolBoxSet> passes;
  passes.Assign(CreateTessEvaluator(database, pencilPasses, kIdentity, Depth()));
  referenceToolBoxes.insert(referenceToolBoxes.begin(), passes);
  const double depth = ReadReal(ParameterId::RestMinMaterialDepth);
  passes->cutter = CCutterShape::ConstructOffset(passes->cutter, 0.0, depth + thicknessZ, 0.0);
  passes->zOffset = -(depth + thicknessZ);
  fourthCutter =
      CCutterShape::ConstructOffset(secondCutter, 0.0, ReadReal(ParameterId::RestReferenceToolOverOffset), 0.0);

  if (!passes->box.IsEmpty()) {
    const float w = static_cast<float>(passes->cutter.radius + cutter.radius + 0.1);
    const CBox3f& bounds = boundaryEvaluator->box;
    const CBox3f& extent = model->Grid().box;
    const float x[2] = {bounds.xmin - w, bounds.xmax + w};
    const float y[2] = {bounds.ymin - w, bounds.ymax + w};
    const float z[2] = {std::min(extent.zmin - 10.0f, passes->box.zmin - 10.0f),
                        std::max(extent.zmax + 10.0f, passes->box.zmax + 10.0f)};
    passes->BuildGrid(database, x, y, z, 10.0f, false, kIdentity);
  }

  // Without chains there are no corners the pencil passes leave a fillet in.
  EntityList fillets(false);
  if (!net_->Chains().empty()) {
    const CPencilBiTangentCriteria* criteria = &pencilCriteria;
    fillets = net_->BuildFilletSurfaces(
        database, boundaryEvaluator, ReadInt(ParameterId::FilletNumberOfFacets),
        ReadReal(ParameterId::FilletEpsilonInterior), criteria, ReadReal(ParameterId::FilletThinTol), kIdentity,
        ReadReal(ParameterId::TheoreticalRestAreaFilletThreshold), ReadReal(ParameterId::FlatBulgeFac), *passes);
  }
  if (fillets.GetCount() > 0) {
    CEntityKey surfaces;
    {
      CEntityHolderW<CTessCollection> collection(database, surfaces, CollectionType::Surface);
      collection->AddAll(fillets);
    }
    database->MarkEntityChanged(surfaces);
    protectedModel.Assign(CreateTessEvaluator(database, surfaces, kIdentity, Depth()));
    protectedModel->Grid().cutter = CCutterShape(cutter.radius, cutter.cornerRadius);
    protectedModel->cutterRadius = cutter.radius;
    protectedModel->cornerRadius = cutter.cornerRadius;
    protectedModel->Grid().facetListFlag = cutter.profileTable.size() >= 2 &&
                                           !(cutter.profileTable.size() == 2 &&
                                             cutter.profileTable[0].x == cutter.profileTable[1].x);
    protectedModel->floorHeight = model->floorHeight;
    const double reach = cutter.profileTable.empty() ? 0.0 : cutter.profileTable.back().x;
    const float margin = static_cast<float>(ReadReal(ParameterId::MachFibreEndpointTolerance) +
                                            2.0 * (cutter.radius + ReadReal(ParameterId::MachWeaveResolution)) + reach);
    CProgressScope stage = CProgressScope::ConstructStage(progress, MessageId::BuildBoxSetStage, 1.0f);
    BuildProtectedBoxSet(boundaryEvaluator->box, margin, stage);
  }
  net_->Release();
  return true;
}
