#pragma once
// The one factory of plan dialogs: every plan type from 5124 to 5226 that has a dialog gets the sheet of its
// class (the classes of higher areas registered with RegisterPlanDialog, a plain sheet where a plan has no
// class of its own); the types without a dialog and every other type get none, so CreatePlan makes no plan.

#include <cstdint>
#include <memory>

#include "Database/EntityKey.h"

class CEntityDatabase;
class CPlanBaseDlg;

constexpr std::int32_t kFirstDialogPlanType = 5124;
constexpr std::int32_t kLastDialogPlanType = 5226;

std::unique_ptr<CPlanBaseDlg> CreatePlanDialog(CEntityDatabase* database, CEntityKey plan);
// The types of the range that have no dialog.
bool IsPlanTypeWithoutDialog(std::int32_t planType);
