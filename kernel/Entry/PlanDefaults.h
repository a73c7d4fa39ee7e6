#pragma once
// Plan-defaults profiles: named sections below the maker's settings (6.0\Settings\PlanDefaults\<profile>)
// from which a database would take the defaults of its prototype plans. The production settings hold no
// section, so no profile loads and the list of profiles is empty.

#include "Database/Lists.h"
#include "Runtime/KernelSettings.h"

class CEntityDatabase;

// The section of one profile; the empty profile names the plan-defaults section itself followed by "\".
CString PlanDefaultsSection(const CString& profile);

// True when the profile's section opens; the database then takes the profile's name. Nothing writes stored
// plan defaults yet, so an opened profile sets no prototype plan. A profile that does not open leaves the
// database's profile name as it is.
bool LoadPlanDefaults(CEntityDatabase& database, const KernelSettings& settings, const CString& profile);

// The profile names found below the plan-defaults section: sorted (case-sensitive), without repeats.
StringList ListPlanDefaultsProfiles(const KernelSettings& settings);
