/*
 * Turns a plan entity into its sheet by asking several sources in a fixed order, the first that
 * answers winning. The plan's type number must pass the range and exclusion tests before any maker
 * runs; then the linking, registered and pass makers are tried in turn. A type they all decline
 * gets one of the classes chosen here or, failing that, the plain sheet.
 */
#include "UI/PlanDialogFactory.h"

#include <algorithm>
#include <array>

#include "Database/EntityDatabase.h"
#include "UI/PlanDialogLinking.h"
#include "UI/PlanDialogPasses.h"
#include "UI/PlanDialogWorkPlane.h"
#include "UI/TessellationDialog.h"

namespace {
constexpr std::array<std::int32_t, 16> kWithoutDialog = {5125, 5126, 5127, 5128, 5129, 5137, 5139, 5145,
                                                         5146, 5147, 5150, 5176, 5187, 5188, 5195, 5213};
constexpr std::int32_t kSurfaceTessellation = 5156;
constexpr std::int32_t kCurveTessellation = 5190;
constexpr std::int32_t kDatabaseLoader = 5153;
constexpr std::int32_t kDatabaseArchiver = 5161;
}  // namespace

bool IsPlanTypeWithoutDialog(std::int32_t planType) {
  return std::find(kWithoutDialog.begin(), kWithoutDialog.end(), planType) != kWithoutDialog.end();
}

std::unique_ptr<CPlanBaseDlg> CreatePlanDialog(CEntityDatabase* database, CEntityKey plan) {
  const std::int32_t type = database->GetEntityTypeNumber(plan);
  if (type < kFirstDialogPlanType || type > kLastDialogPlanType || IsPlanTypeWithoutDialog(type)) return nullptr;
  if (auto dialog = CreateLinkingPlanDialog(database, plan)) return dialog;
  // A maker registered for 5156 wins over the tessellation sheet below, but one for 5163 is not
  // reached, as the linking call has answered.
  if (auto dialog = CreateRegisteredPlanDialog(database, plan)) return dialog;
  if (auto dialog = CreatePassPlanDialog(database, plan)) return dialog;
  if (type == kDatabaseLoader) return std::make_unique<CDatabaseLoaderDlg>(database, plan);
  if (type == kDatabaseArchiver) return std::make_unique<CDatabaseArchiverDlg>(database, plan);
  if (type == kSurfaceTessellation || type == kCurveTessellation) return std::make_unique<CTessellationDlg>(database, plan);
  return std::make_unique<CPlanBaseDlg>(database, plan);
}
