// Every plan type of the dialog range built through its sheet, as CreatePlan builds it, against the plan the
// bare editor makes from the same defaults plan: the same archive record, and no sheet (so no plan) for the
// types that have no dialog.

#include <gtest/gtest.h>

#include "Database/EntityTypeTable.h"
#include "PlanFramework/PlanBase.h"
#include "PlanFramework/PlanEditor.h"
#include "Templates/EntityAccess.h"
#include "UI/PlanDialogBase.h"
#include "UI/PlanDialogFactory.h"
#include "tests/Entry/KernelDatabaseTest.h"
#include "tests/support/MemoryEntityArchive.h"

namespace {

class PlanSheetStoreTest : public KernelDatabaseTest {
protected:
  std::vector<std::uint8_t> Record(CEntityKey key) {
    MemoryEntityArchive archive(&db);
    const CEntityBase* entity = db.AcquireEntity(key, AccessMode::Read, true);
    entity->Write(archive);
    db.ReleaseEntity(key);
    return archive.bytes;
  }
};

TEST_F(PlanSheetStoreTest, TheSheetStoresTheEditorsPlan) {
  int compared = 0;
  for (std::int32_t type = kFirstDialogPlanType; type <= kLastDialogPlanType; ++type) {
    if (!IsPlanTypeRole(type)) continue;
    const CEntityKey defaults = db.GetSingletonEntity(type);
    // A type whose plan class is not built has no defaults plan.
    if (defaults.IsNull() || db.GetEntityTypeNumber(defaults) != type) continue;
    std::unique_ptr<CPlanBaseDlg> sheet = CreatePlanDialog(&db, defaults);
    if (IsPlanTypeWithoutDialog(type)) {
      EXPECT_EQ(sheet, nullptr) << type;
      continue;
    }
    ASSERT_NE(sheet, nullptr) << type;
    // Plans that need their inputs to be labelled (the shaft profile) fail either way.
    bool editorFailed = false, sheetFailed = false;
    CEntityKey viaEditor, viaSheet;
    try {
      CPlanEditor editor(&db, defaults);
      viaEditor = editor.CreatePlan(false);
    } catch (...) { editorFailed = true; }
    try {
      sheet->Store(viaSheet, false, false);
    } catch (...) { sheetFailed = true; }
    sheet.reset();
    EXPECT_EQ(sheetFailed, editorFailed) << type;
    if (editorFailed) continue;
    ASSERT_FALSE(viaSheet.IsNull()) << type;
    EXPECT_EQ(db.GetEntityTypeNumber(viaSheet), db.GetEntityTypeNumber(viaEditor)) << type;
    EXPECT_EQ(Record(viaSheet), Record(viaEditor)) << type;
    ++compared;
  }
  EXPECT_GT(compared, 60);
}

}  // namespace
