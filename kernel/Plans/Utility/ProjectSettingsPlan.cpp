#include "Plans/Utility/ProjectSettingsPlan.h"

#include <mutex>

#include "Database/Archive/EntityArchive.h"
#include "Database/EntityDatabase.h"
#include "PlanFramework/PlanProgress.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Ids.h"

namespace {

struct LoaderSlot {
  std::mutex mutex;
  PlanDefaultsLoader loader;
};

LoaderSlot& Loader() {
  static LoaderSlot slot;
  return slot;
}

}  // namespace

void SetPlanDefaultsLoader(PlanDefaultsLoader loader) {
  LoaderSlot& slot = Loader();
  const std::lock_guard lock(slot.mutex);
  slot.loader = std::move(loader);
}

CProjectSettingsPlan::CProjectSettingsPlan() : CPlanBase(kTypeNumber) {
  const auto declare = [this](ParameterId id, int base, std::int32_t kind, const char16_t* expression,
                              const char16_t* validation = u"true") {
    // Always enabled. The framework compiles every enabled text, so an empty one would not compile: "true".
    AddParameter(id, CMacroType(base, CMacroType::Singlet), kind, expression, validation, u"true", 0);
  };
  declare(ParameterId::ProjectDirectory, CMacroType::String, QuantityKind::FileName, u"GetProjectDirectory()");
  declare(ParameterId::ProjectPrefix, CMacroType::String, QuantityKind::None, u"GetProjectPrefix()");
  declare(ParameterId::ProjectEngineer, CMacroType::String, QuantityKind::None, u"GetProjectEngineer()");
  // Unless overridden, tape files go to the project folder this same plan sets.
  declare(ParameterId::ProjectTapeDirectory, CMacroType::String, QuantityKind::FileName, u"ProjectDirectory()");
  declare(ParameterId::ProjectNextTapeNumber, CMacroType::Int, QuantityKind::None, u"GetProjectNextTapeNumber()",
          u"DDV_MinInt(%1, 1)");
  declare(ParameterId::SparkGapValue, CMacroType::Real, QuantityKind::Length, u"SparkGap()");
  declare(ParameterId::ProjectComments, CMacroType::String, QuantityKind::None, u"GetProjectComment()");
  declare(ParameterId::ProjectDefaultsProfileName, CMacroType::String, QuantityKind::None,
          u"GetProjectDefaultsProfileName()");
}

void CProjectSettingsPlan::Write(EntityArchive& archive) const {
  archive.WriteInt(kClassVersion);
  CPlanBase::Write(archive);
}

void CProjectSettingsPlan::Read(EntityArchive& archive) {
  if (archive.ReadInt() != kClassVersion) ThrowArchiveException(MessageId::ArchiveNewerVersion);
  CPlanBase::Read(archive);
}

bool EvaProjectSettingsPlan::Execute(CPlanProgress* progress) {
  CEntityDatabase* database = GetDatabase();
  CProjectData& project = database->Project();
  // The folders keep a trailing separator ('/' appended when the text ends in neither '/' nor '\').
  project.SetDirectory(GetStringParameter(ParameterId::ProjectDirectory));
  project.SetPrefix(GetStringParameter(ParameterId::ProjectPrefix));
  project.SetEngineer(GetStringParameter(ParameterId::ProjectEngineer));
  project.SetTapeDirectory(GetStringParameter(ParameterId::ProjectTapeDirectory));
  std::int32_t tapeNumber = 1;
  GetParameter(ParameterId::ProjectNextTapeNumber, tapeNumber);
  // The offset counts the post-processor plans submitted so far, so the next tape number is this value.
  project.SetNextTapeNumber(tapeNumber);
  double sparkGap = 0.0;
  GetParameter(ParameterId::SparkGapValue, sparkGap);
  project.SetSparkGap(sparkGap);
  project.SetComment(GetStringParameter(ParameterId::ProjectComments));
  const CString profile = GetStringParameter(ParameterId::ProjectDefaultsProfileName);
  PlanDefaultsLoader loader;
  {
    LoaderSlot& slot = Loader();
    const std::lock_guard lock(slot.mutex);
    loader = slot.loader;
  }
  // An unknown profile loads nothing; the plan still succeeds.
  if (loader) (void)loader(*database, profile);
  if (progress) progress->SetProgress(1.0f);
  return true;
}
