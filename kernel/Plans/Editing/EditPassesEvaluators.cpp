/*
 * Runs the plans that trim machining passes, one against boundaries and one against a surface.
 * Each resolves its input plan to a pass collection, carries that collection's associated key over
 * to the output and hands passes to TrimPassesToBoundaries, all together in the first plan and one
 * at a time in the second. If enabled, a shaft profile is computed once the trimming is done.
 */
#include "Plans/Editing/EditPassesEvaluators.h"

#include "Database/EntityDatabase.h"
#include "Database/TessBoundaryCollection.h"
#include "Evaluator/TessEvaluatorFactory.h"
#include "Runtime/Exceptions.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/ProgressScope.h"
#include "Runtime/TimerCategory.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

// With `first` set, output 0 is taken and `id` is ignored, which is why InputPassesOf can give an
// empty id. A null plan throws before anything is opened.
CEntityKey OutputOfPlan(CEntityDatabase* database, const CEntityKey& plan, ParameterId id, bool first) {
  if (plan.IsNull()) ThrowAtSourceLocation("Plans\\EditPassesEvaluators", __LINE__, MessageId::RecordNotOfExpectedType);
  const CTypedDtbObjectPtrR<CPlanBase> source(database, plan, true);
  return first ? source->GetOutputKeyAt(0) : source->GetOutputKey(id);
}

// The edited passes' attribute goes with them into the output.
void CopyPassesAttribute(CEntityDatabase* database, const CEntityKey& from, const CEntityKey& to, bool withRecord) {
  const CTypedDtbObjectPtrR<CMachiningPassesCollection> input(database, from, true);
  CTypedDtbObjectPtrW<CMachiningPassesCollection> output(database, to, true);
  // The qualified call copies just the CTessBoundaryCollection part, without virtual dispatch to
  // the passes class. The associated key is set afterwards in either case.
  if (withRecord) output->CTessBoundaryCollection::CopyDataFrom(*input.get());
  output->associatedKey1 = input->associatedKey1;
}

}  // namespace

CEntityKey InputPassesOf(EvaMachBoundaryBasePlan& evaluator) {
  return OutputOfPlan(evaluator.GetDatabase(), evaluator.ReadPlanKey(ParameterId::MachiningPassesIn), ParameterId{},
                      true);
}

bool EvaToolpathEditingPlan::Execute(CPlanProgress* given) {
  // A silent progress object replaces a null one, so the stages below need no null checks.
  CPlanProgress silent(nullptr, GetRootTimerCategory());
  CPlanProgress* progress = given ? given : &silent;
  CEntityDatabase* database = GetDatabase();
  const bool shaftProfile = ReadBool(ParameterId::ShaftProfileEnable);
  {
    // The stage figure is the point reached, not a share: trimming ends at 0.9 when a shaft
    // profile follows, which then runs on to 1.0.
    CProgressScope trim =
        CProgressScope::ConstructStage(*progress, MessageId::UnionResultStage, shaftProfile ? 0.9f : 1.0f);
    const CEntityKey input = InputPassesOf(*this);
    EntityList passes;
    {
      const CTypedDtbObjectPtrR<CMachiningPassesCollection> collection(database, input, true);
      passes = collection->members;
    }
    const CEntityKey boundaries =
        OutputOfPlan(database, ReadPlanKey(ParameterId::TrimBoundaries), ParameterId::Boundaries, false);
    // The boundaries go into a member, not an argument, so they must be assigned and their boxes
    // built before the trimming call.
    trimBoundaries.Assign(CreateTessEvaluator(database, boundaries, CQuaternion(0, 0, 0, 1), Depth()));
    trimBoundaries->BuildBoxes(database, true, -1.0f, 1.0f);
    CopyPassesAttribute(database, input, Plan().GetOutputKey(ParameterId::MachiningPasses), false);
    TrimPassesToBoundaries(passes, trim);
  }
  if (shaftProfile) {
    CProgressScope shaft = CProgressScope::ConstructStage(*progress, MessageId::ShaftProfileStage, 1.0f);
    {
      CProgressScope boxes = CProgressScope::ConstructStage(shaft, MessageId::BuildBoxSetStage, 0.1f);
      BuildMachiningBoxSet(model->AreaBox(), static_cast<float>(ReadReal(ParameterId::ShaftProfileMaxShaftRadius)),
                           boxes);
    }
    CProgressScope profile = CProgressScope::ConstructStage(shaft, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(profile);
  }
  return true;
}

bool EvaTrimPassesToSurfacePlan::Execute(CPlanProgress* given) {
  CPlanProgress silent(nullptr, GetRootTimerCategory());
  CPlanProgress* progress = given ? given : &silent;
  bool ok = false;
  {
    CProgressScope main = CProgressScope::ConstructStage(*progress, MessageId::MainStage, 0.8f);
    ok = TrimInputPasses(main);
  }
  if (ok && ReadBool(ParameterId::ShaftProfileEnable)) {
    CProgressScope shaft = CProgressScope::ConstructStage(*progress, MessageId::ShaftProfileStage, 1.0f);
    ComputeShaftProfile(shaft);
  }
  return ok;
}

bool EvaTrimPassesToSurfacePlan::TrimInputPasses(CProgressScope& progress) {
  CEntityDatabase* database = GetDatabase();
  const CEntityKey input = InputPassesOf(*this);
  CopyPassesAttribute(database, input, Plan().GetOutputKey(ParameterId::MachiningPasses), false);
  // The trimmed-out collection also takes the input's record data, where the main output gets the
  // associated key alone.
  CopyPassesAttribute(database, input, Plan().GetOutputKey(ParameterId::TrimmedOutPasses), true);
  // Without the trimmer set up there is no pass list to walk: the input is refused as for a missing one.
  if (!surfaceTrimmer.IsSetUp())
    ThrowAtSourceLocation("Plans\\EditPassesEvaluators", __LINE__, MessageId::RecordNotOfExpectedType);
  // An input collection set beforehand is kept.
  if (surfaceTrimmer.inputPasses.IsNull()) surfaceTrimmer.inputPasses = input;
  const int n = surfaceTrimmer.InputPassCount();
  // Counting from 1 lets d end at exactly 1: four passes give 0.25, 0.5, 0.75 and 1. With no
  // passes the loop and its division are skipped and the result is still true.
  for (int i = 1; i <= n; ++i) {
    const float d = static_cast<float>(i) / static_cast<float>(n);
    EntityList pass(false);
    {
      CProgressScope next = CProgressScope::ConstructStage(progress, MessageId::DunnoStage, d);
      pass.Append(surfaceTrimmer.GetInputPass(i - 1, next));
    }
    {
      CProgressScope store = CProgressScope::ConstructStage(progress, MessageId::UnionResultStage, d);
      TrimPassesToBoundaries(pass, store);
    }
    progress.SetProgress(d);
  }
  return true;
}
