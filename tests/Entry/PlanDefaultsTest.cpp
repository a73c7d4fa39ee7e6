/*
 * Checks how stored plan-defaults profiles are listed and opened on a database. One test uses the
 * process-wide settings, where no profile is expected; the other fills an in-memory backend
 * through KernelSettings, lists the profiles and then opens some by name.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Database/DatabaseTestSupport.h"
#include "Entry/PlanDefaults.h"

namespace {

TEST(PlanDefaultsTest, ProductionSettingsOpenNoProfileAndListNone) {
  testing_support::TestDatabase database;
  for (const char16_t* profile : {u"", u"Roughing"}) {
    // The empty name and an unknown name both fail to load, and neither leaves a name behind on
    // the database.
    EXPECT_FALSE(LoadPlanDefaults(*database, KernelSettings::Get(), profile));
    EXPECT_TRUE(database->PlanDefaultsProfileName().IsEmpty());
  }
  const StringList profiles = ListPlanDefaultsProfiles(KernelSettings::Get());
  EXPECT_TRUE(profiles.IsEmpty());
  EXPECT_TRUE(profiles.IsSorted());
  EXPECT_EQ(PlanDefaultsSection(u""), CString(u"6.0\\Settings\\PlanDefaults\\"));
}

TEST(PlanDefaultsTest, StoredProfilesAreListedSortedAndOpen) {
  auto backend = std::make_shared<CMapSettingsBackend>();
  KernelSettings settings(backend);
  ASSERT_TRUE(settings.WriteString(SettingsRoot::Maker, PlanDefaultsSection(u"Zeta\\5157"), u"OffsetDistance", u"2"));
  // Alpha gets two sections, 5157 here and 5156 below, yet must be listed once.
  ASSERT_TRUE(settings.WriteString(SettingsRoot::Maker, PlanDefaultsSection(u"Alpha\\5157"), u"OffsetDistance", u"1"));
  ASSERT_TRUE(
      settings.WriteString(SettingsRoot::Maker, PlanDefaultsSection(u"Alpha\\5156"), u"CurveTolerance", u"0.1"));
  ASSERT_TRUE(settings.WriteString(SettingsRoot::Maker, PlanDefaultsSection(u"alpha"), u"Note", u"lower case"));
  // A value of the plan-defaults section itself is no profile, nor is a profile under the host's key.
  ASSERT_TRUE(settings.WriteString(SettingsRoot::Maker, u"6.0\\Settings\\PlanDefaults", u"Version", u"1"));
  ASSERT_TRUE(settings.WriteString(SettingsRoot::Host, PlanDefaultsSection(u"HostOnly"), u"Note", u"elsewhere"));

  const StringList profiles = ListPlanDefaultsProfiles(settings);
  ASSERT_EQ(profiles.GetCount(), 3);
  EXPECT_EQ(profiles[0], CString(u"Alpha"));
  EXPECT_EQ(profiles[1], CString(u"Zeta"));
  // Names that differ only in case are separate profiles, and capitals sort first: Z comes before
  // a, so Zeta stands between Alpha and alpha.
  EXPECT_EQ(profiles[2], CString(u"alpha"));

  testing_support::TestDatabase database;
  EXPECT_TRUE(LoadPlanDefaults(*database, settings, u"Alpha"));
  EXPECT_EQ(database->PlanDefaultsProfileName(), CString(u"Alpha"));
  EXPECT_FALSE(LoadPlanDefaults(*database, settings, u"Missing"));
  EXPECT_FALSE(LoadPlanDefaults(*database, settings, u"HostOnly"));
  // The two failed loads leave the profile opened earlier in place.
  EXPECT_EQ(database->PlanDefaultsProfileName(), CString(u"Alpha"));
}

}  // namespace
