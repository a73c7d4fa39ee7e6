// The text defaults a new plan takes are the texts themselves, quoted once: the tool catalogue is the one the
// settings name for every plan that has one (a machining plan, the UV fine finishing plan, a read-back
// toolpath), and an empty rotation model is empty, not two quote characters.

#include <gtest/gtest.h>

#include <memory>

#include "Entry/KernelDatabaseTest.h"
#include "PlanFramework/EvaPlan.h"
#include "Runtime/Ids.h"
#include "Runtime/KernelSettings.h"

namespace {

class PlanTextDefaultsTest : public KernelDatabaseTest, public ::testing::WithParamInterface<std::int32_t> {};

TEST_P(PlanTextDefaultsTest, TakeTheConfiguredCatalogueAndAnEmptyRotationModel) {
  auto backend = std::make_shared<CMapSettingsBackend>();
  ASSERT_TRUE(backend->Write(SettingsRoot::Maker, u"6.0\\ToolLibrary", u"DefaultCatalogue", u"Shop"));
  KernelSettings::InstallBackend(backend);
  CEntityKey key;
  const bool created = db.CreateEntity(GetParam(), key);
  KernelSettings::InstallBackend(nullptr);
  ASSERT_TRUE(created);
  EvaPlan plan(&db, key);
  EXPECT_EQ(plan.GetStringParameter(ParameterId::ToolLibraryCatalogue), CString(u"Shop"));
  if (plan.HasParameter(ParameterId::PreferredRotationModel)) {
    EXPECT_EQ(plan.GetStringParameter(ParameterId::PreferredRotationModel), CString());
  }
}

// Raster passes, a read-back toolpath (Load Toolpaths), UV fine finishing.
INSTANTIATE_TEST_SUITE_P(Plans, PlanTextDefaultsTest, ::testing::Values(5124, 5214, 5224));

}  // namespace
