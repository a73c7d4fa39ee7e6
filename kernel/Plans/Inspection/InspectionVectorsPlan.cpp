/*
 * Collects the inspection vectors of a probing job in an output of its own and derives the
 * approach distance from the probe settings. LoadedVectors gathers the vectors that the input plan
 * published, and Execute adopts them only while its own collection is empty. The approach distance
 * is computed once, when the evaluator is built.
 */
#include "Plans/Inspection/InspectionVectorsPlan.h"

#include <set>
#include <vector>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityFactory.h"
#include "Database/TessCollection.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Tessellation/Inspection/InspectionVector.h"

CInspectionVectorsPlan::CInspectionVectorsPlan() : CPlanBase(kTypeNumber) {
  using namespace QuantityKind;
  AddInput(ParameterId::Surfaces, PlanLinkKind::Dependency, CEntityKey(), true);
  AddStringParameter(ParameterId::InspectionProbeName, u"TS632");
  // The holder's default follows from the probe name through an expression, so it depends on the
  // parameter added just before.
  AddParameter(ParameterId::InspectionProbeHolder, CMacroType(CMacroType::Real, 0), Length,
               u"GetInspectionProbeHolderDefinition(InspectionProbeName())", u"DDV_ToolHolderDefinition(%1)", u"true",
               0);
  AddRealParameter(ParameterId::InspectionProbeDiameter, Length, 6, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::InspectionProbeLength, Length, 102, u"DDV_MinDistanceEx(%1, 0)");
  AddRealParameter(ParameterId::InspectionProbeDistance, Length, 1, u"DDV_MinMaxDistance(%1, 0.25, 2.0)");
  AddExpressionParameter(ParameterId::InspectionFolder, CMacroType::String, FileName, u"GetProjectDirectory()");
  AddExpressionParameter(ParameterId::InspectionFileType, CMacroType::String, FileName,
                         u"\"Heidenhain inspection files\"");
  AddExpressionParameter(ParameterId::InspectionFileExtension, CMacroType::String, FileName, u"\"tab\"");
  AddRealParameter(ParameterId::InspectionVectorSnapToHorizontal, Angle, 2, u"DDV_MinMaxReal(%1, 0, 90)");
  AddRealParameter(ParameterId::InspectionCircleZShift, Length, 3, u"DDV_MinDistance(%1, 0)");
}

void CInspectionVectorsPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CInspectionVectorsPlan::Read(EntityArchive& archive) {
  // The version stands before the base data; any number other than kClassVersion throws before the
  // base class reads.
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool CInspectionVectorsPlan::CreateOutputs(EvaPlan& evaluator) {
  const bool base = CPlanBase::CreateOutputs(evaluator);
  return AddOutput(ParameterId::InspectionVectors, CollectionType::InspectionVector, true) && base;
}

// The base class must be complete before the parameters can be read, which the order of
// initialisation ensures. Settings changed later do not reach the stored distance of this
// evaluator.
EvaInspectionVectorsPlan::EvaInspectionVectorsPlan(CEntityDatabase* database, const CEntityKey& key,
                                                   const CPlanRecord* record, int depth)
    : EvaPlan(database, key, record, depth), approachDistance_(ComputeApproachDistance()) {}
EvaInspectionVectorsPlan::EvaInspectionVectorsPlan(CEntityDatabase* database, const CEntityKey& key, int depth)
    : EvaPlan(database, key, depth), approachDistance_(ComputeApproachDistance()) {}

double EvaInspectionVectorsPlan::ComputeApproachDistance() {
  double distance = 0.0, diameter = 0.0;
  GetParameter(ParameterId::InspectionProbeDistance, distance);
  GetParameter(ParameterId::InspectionProbeDiameter, diameter);
  // The distance setting counts in probe diameters, and the half diameter added is the probe's
  // radius. The defaults 1 and 6 give 1.5 × 6 = 9.
  return (distance + 0.5) * diameter;
}

// Looks two levels deep: the members of the input plan's outputs are either vector collections,
// which are opened in turn, or single vectors. The list is empty when there is no input or the
// input is not a plan.
EntityList EvaInspectionVectorsPlan::LoadedVectors() {
  CEntityDatabase* database = GetDatabase();
  EntityList vectors(false);
  const CEntityKey input = Plan().GetInputKey(ParameterId::Surfaces);
  if (input.IsNull()) return vectors;
  // The links are copied so that the input plan is closed again before its outputs are opened.
  std::vector<CPlanLink> outputs;
  {
    const CEntityHolderR<CEntityBase> entity(database, input, true);
    const auto* plan = dynamic_cast<const CPlanBase*>(entity.get());
    if (!plan) return vectors;
    outputs = plan->Outputs();
  }
  // An entity that is not a collection counts as one without members, so the loops below need no
  // check of their own.
  const auto membersOf = [&](CEntityKey key) {
    const CEntityHolderR<CEntityBase> entity(database, key, true);
    const auto* collection = dynamic_cast<const CEntityCollection*>(entity.get());
    return collection ? collection->members : EntityList(false);
  };
  // An archive's vectors are published both inside their collection and on their own: each is taken once.
  std::vector<CEntityKey> loose;
  std::set<CEntityKey> taken;
  for (const CPlanLink& output : outputs)
    for (const CEntityKey& member : membersOf(output.key)) {
      const std::int32_t type = database->GetEntityTypeNumber(member);
      if (type == CollectionType::InspectionVector) {
        for (const CEntityKey& vector : membersOf(member))
          if (taken.insert(vector).second) vectors.Append(vector);
      } else if (type == CInspectionVector::kTypeNumber) {
        // Single vectors wait until all collections are done, so the order inside the collections
        // wins. A collection with A and B next to loose B and C gives A, B, C.
        loose.push_back(member);
      }
    }
  for (const CEntityKey& vector : loose)
    if (taken.insert(vector).second) vectors.Append(vector);
  return vectors;
}

bool EvaInspectionVectorsPlan::Execute(CPlanProgress* progress) {
  // The input is read before the output is opened for writing.
  const EntityList loaded = LoadedVectors();
  CTypedDtbObjectPtrW<CInspectionVectorCollection> output(GetDatabase(),
                                                          Plan().GetOutputKey(ParameterId::InspectionVectors), true);
  // Filling only an empty collection keeps a second run from adding the same vectors twice, and
  // leaves a collection that already has members as it is, even if the input has changed.
  if (output->members.IsEmpty())
    for (const CEntityKey& key : loaded) output->Add(key);
  // Marked in any case, also when nothing was added, so that a run always shows as a change of the
  // vectors.
  output->MarkChanged();
  if (progress) progress->SetProgress(1.0f);
  return true;
}

void RegisterInspectionVectorsPlan() {
  RegisterEntityClass(CInspectionVectorsPlan::kTypeNumber,
                      [](std::int32_t) -> CEntityBase* { return new CInspectionVectorsPlan(); });
  RegisterPlanEvaluatorClass<EvaInspectionVectorsPlan>(CInspectionVectorsPlan::kTypeNumber);
}
