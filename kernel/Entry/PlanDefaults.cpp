#include "Entry/PlanDefaults.h"

#include "Database/EntityDatabase.h"

namespace {
const CString kPlanDefaults = u"6.0\\Settings\\PlanDefaults";
}

CString PlanDefaultsSection(const CString& profile) { return kPlanDefaults + u"\\" + profile; }

bool LoadPlanDefaults(CEntityDatabase& database, const KernelSettings& settings, const CString& profile) {
  if (!settings.OpenSection(SettingsRoot::Maker, PlanDefaultsSection(profile))) return false;
  database.SetPlanDefaultsProfileName(profile);
  return true;
}

StringList ListPlanDefaultsProfiles(const KernelSettings& settings) {
  StringList profiles(true);
  for (const CString& name : settings.ListSubsections(SettingsRoot::Maker, kPlanDefaults)) profiles.InsertSorted(name);
  return profiles;
}
