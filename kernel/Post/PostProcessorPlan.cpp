#include "Post/PostProcessorPlan.h"

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityCollection.h"
#include "Database/EntityDatabase.h"
#include "Database/EntityFactory.h"
#include "Macro/MacroEnvironment.h"
#include "PlanFramework/PlanEvaluatorTable.h"
#include "PlanFramework/PlanProgress.h"
#include "PlanFramework/PlanParameter.h"
#include "Post/PostCuttingData.h"
#include "Post/PostProblem.h"
#include "Post/PostProcessor.h"
#include "Runtime/Exceptions.h"
#include "Runtime/LogSink.h"
#include "Runtime/Messages.h"
#include "Runtime/ProgressScope.h"
#include "Templates/TypedDtbObjectPtrR.h"
#include "Templates/TypedDtbObjectPtrW.h"
#include "Runtime/Ids.h"

namespace {

CString FileNameDefault() {
  return u"GetProjectDirectory() + GetProjectPrefix() + IntToStringEx(" +
         FormatParameterCall(ParameterId::PlanInstance) + u", 2) + ppGetDefaultTapeFileNameExtension(" +
         FormatParameterCall(ParameterId::PostProcessorName) + u")";
}

}  // namespace

CPostProcessorPlan::CPostProcessorPlan(std::int32_t typeNumber, const CString& defaultPost) : CPlanBase(typeNumber) {
  AddInput(ParameterId::PostProcessorToolpathsIn, PlanLinkKind::Dependency, CEntityKey(), true);
  AddParameter(ParameterId::FileName, CMacroType(CMacroType::String, CMacroType::Singlet), QuantityKind::FileName,
               FileNameDefault(), u"true", u"true", 2);
  AddStringParameter(ParameterId::PostProcessorName, defaultPost);
  AddIntParameter(ParameterId::TapefileUnits, 0);
}

void CPostProcessorPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CPostProcessorPlan::Read(EntityArchive& archive) {
  const std::int32_t version = archive.ReadInt();
  if (version != 1 && version != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

void CToolsheetPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPostProcessorPlan::Write(archive);
}

void CToolsheetPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPostProcessorPlan::Read(archive);
}

bool EvaPostProcessorPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CEntityKey input;
  GetParameter(ParameterId::PostProcessorToolpathsIn, input);
  EntityList toolpaths;
  {
    CEntityHolderR<CPlanBase> plan(database, input, true);
    CEntityHolderR<CEntityCollection> collection(database, plan->GetOutputKeyAt(0), true);
    toolpaths = collection->members;
    // A plan whose first output holds frags rather than plans is itself the one toolpath plan.
    if (!toolpaths.IsEmpty()) {
      CEntityHolderR<CEntityBase> first(database, toolpaths[0], true);
      if (!dynamic_cast<const CPlanBase*>(first.get())) toolpaths = EntityList(false, {input});
    }
  }
  const CString fileName = GetStringParameter(ParameterId::FileName);
  const CString postName = GetStringParameter(ParameterId::PostProcessorName);
  std::int32_t units = 0;
  GetParameter(ParameterId::TapefileUnits, units);
  PostProcessorPtr post = FindPostProcessor(postName);
  if (!post || !post->Load(database) || !post->SetFileNameAndUnits(SetUpUnits(units), fileName) ||
      !post->LoadSettings()) {
    const CString why = PostProcessorProblem(postName, post.get());
    database->LogLine(LogSeverity::Error, FormatResourceString(MessageId::PostNotUsable, postName) +
                                              (why.IsEmpty() ? CString() : u" " + why));
    return false;
  }
  // A tool sheet lists tools; an NC program also needs the spindle and the feeds.
  if (database->GetEntityTypeNumber(Plan().Key()) == CPostProcessorPlan::kTypeNumber &&
      (!CheckCuttingData(database, toolpaths, postName) || !CheckToolNumbers(database, toolpaths, postName)))
    return false;
  CProgressScope silent = CProgressScope::ConstructSilent();
  CProgressScope& scope = progress ? static_cast<CProgressScope&>(*progress) : silent;
  return post->Process(scope, toolpaths, units, fileName);
}

CString FixedTapeFileNameExpression(const CString& tapeDirectory, const CString& prefix, std::int32_t tapeNumber) {
  std::string digits = std::to_string(tapeNumber);
  if (tapeNumber >= 0 && digits.size() < 2) digits.insert(0, 2 - digits.size(), '0');
  return QuoteMacroString(tapeDirectory + prefix + CString::FromUtf8(digits)) + u" + ppGetDefaultTapeFileNameExtension(" +
         FormatParameterCall(ParameterId::PostProcessorName) + u")";
}

namespace {

// Fixes the post-processor plan's file name before the dialog's evaluator holds the plan.
CEntityDatabase* FixTapeFileName(CEntityDatabase* database, CEntityKey plan) {
  if (database->GetEntityTypeNumber(plan) != CPostProcessorPlan::kTypeNumber) return database;
  const CString expression = FixedTapeFileNameExpression(database->ProjectTapeDirectory(), database->ProjectPrefix(),
                                                         database->GetNextTapeNumber());
  {
    CTypedDtbObjectPtrW<CPlanBase> entity(database, plan, true);
    entity->SetDefaultExpression(ParameterId::FileName, expression);
  }
  database->MarkEntityChanged(plan);
  return database;
}

}  // namespace

CPostProcessorDlg::CPostProcessorDlg(CEntityDatabase* database, CEntityKey plan, std::int32_t templateNumber)
    : CPlanBaseDlg(FixTapeFileName(database, plan), plan) {
  AddPages({templateNumber}, {});
}

bool CPostProcessorDlg::OnInitDialog() {
  StringList registered(true);
  EnumeratePostProcessors(registered);
  const bool toolsheet = PlanType() == CToolsheetPlan::kTypeNumber;
  choices_.clear();
  for (const CString& entry : registered)
    if (IsPostProcessorVisible(entry) && IsToolsheetPostProcessor(entry) == toolsheet) choices_.push_back(entry);
  const CString current = Evaluator().GetStringParameter(ParameterId::PostProcessorName);
  selected_ = -1;
  // The first entry that begins with the plan's text, as a combo box selects it.
  for (std::size_t i = 0; i < choices_.size(); ++i)
    if (choices_[i].Left(current.GetLength()).CompareNoCase(current) == 0) {
      selected_ = static_cast<int>(i);
      break;
    }
  SetParameterChoices(ParameterId::PostProcessorName, choices_);
  return true;
}

void RegisterPostProcessorPlans() {
  RegisterEntityClass(CPostProcessorPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CPostProcessorPlan(); });
  RegisterEntityClass(CToolsheetPlan::kTypeNumber, [](std::int32_t) -> CEntityBase* { return new CToolsheetPlan(); });
  RegisterPlanEvaluatorClass<EvaPostProcessorPlan>(CPostProcessorPlan::kTypeNumber);
  RegisterPlanEvaluatorClass<EvaToolsheetPlan>(CToolsheetPlan::kTypeNumber);
  RegisterPlanDialog(CPostProcessorPlan::kTypeNumber, [](CEntityDatabase* database, CEntityKey plan) -> std::unique_ptr<CPlanBaseDlg> {
    return std::make_unique<CPostProcessorDlg>(database, plan);
  });
  RegisterPlanDialog(CToolsheetPlan::kTypeNumber, [](CEntityDatabase* database, CEntityKey plan) -> std::unique_ptr<CPlanBaseDlg> {
    return std::make_unique<CToolsheetDlg>(database, plan);
  });
}
