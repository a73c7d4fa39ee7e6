/*
 * Builds the property sheet that fits a pass plan. CreatePassPlanDialog reads the plan's type
 * number and constructs the matching dialog, whose constructor does no more than hand its page
 * numbers to CPassPlanDlg. The two dialogs based on CZLevelAreaPassesDlg also act around the modal
 * run: before it they may drop a page, after it they may turn the result into a cancel. Both
 * decisions evaluate plan parameters at that moment, so they follow the current values and not
 * those at construction.
 */
#include "UI/PlanDialogPasses.h"

#include "Database/EntityDatabase.h"
#include "Runtime/Ids.h"
#include "Runtime/Messages.h"

namespace {

constexpr std::int32_t kCutter = kCutterPageTemplate;
// Named because the constructors that add the page and the DoModal that looks for it must use the
// same number; otherwise the page would stay.
constexpr std::int32_t kSurfaceTrimmingPage = 7268;
constexpr int kCancel = 2;

}  // namespace

// The pages are added in the body, once the base holds its database and plan. Tabs and extra pages
// go in together, in list order.
CPassPlanDlg::CPassPlanDlg(CEntityDatabase* database, CEntityKey plan, std::initializer_list<std::int32_t> tabs,
                           std::initializer_list<std::int32_t> extra)
    : CPlanBaseDlg(database, plan) {
  AddPages(tabs, extra);
}

// Logs the question and answers yes, which lets DoModal keep the sheet's result. An override can
// put the question to a user.
bool CZLevelAreaPassesDlg::AskYesNo(const CString& question) {
  GetDatabase()->LogLine(LogSeverity::Information, question);
  return true;
}

// A trim setting that can't be evaluated counts as off, so the page goes in that case too. The
// removal has to come before the base DoModal, which runs the sheet.
int CZLevelAreaPassesDlg::DoModal() {
  bool trimToSurfaces = false;
  if (!Evaluator().GetParameter(ParameterId::EnableTrimToSurfaces, trimToSurfaces) || !trimToSurfaces) {
    // The loop ends at the removal, so it never steps on through a list that RemovePage may have
    // changed.
    for (const CPlanBasePage* page : Tabs())
      if (page->TemplateNumber() == kSurfaceTrimmingPage) {
        RemovePage(page);
        break;
      }
  }
  const int result = CPlanBaseDlg::DoModal();
  // Read after the sheet has run, so that values edited in it are the ones compared.
  bool adaptive = false;
  if (Evaluator().GetParameter(ParameterId::AdaptiveStepdown, adaptive) && adaptive) {
    double stepInDiff = 0.0, minOffset = 0.0;
    // Equal values raise the question too: a difference of 0.5 with a minimum offset of 0.5 asks,
    // 0.6 with 0.5 does not. If either value can't be evaluated, the chain stops early and nothing
    // is asked.
    if (Evaluator().GetParameter(ParameterId::AdaptiveStepDownDiff, stepInDiff) &&
        Evaluator().GetParameter(ParameterId::MinOffset, minOffset) && minOffset >= stepInDiff &&
        !AskYesNo(LoadResourceString(MessageId::StepInQuestion))) {
      GetDatabase()->LogLine(LogSeverity::Error, LoadResourceString(MessageId::StepInDeclined));
      return kCancel;
    }
  }
  return result;
}

// In these lists the cutter page, where there is one, comes first, and 7256, where present, is the
// last tab.
CRasterPassesDlg::CRasterPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 6966, 7256}, {7245, 6703, 6968}) {}
CSpiralPassesDlg::CSpiralPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 6739, 7256}, {7245, 7021, 6703, 6968}) {}
CRadialPassesDlg::CRadialPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 6733, 7256}, {7245, 6703, 6968}) {}
CBoundaryPassesDlg::CBoundaryPassesDlg(CEntityDatabase* d, CEntityKey p) : CPassPlanDlg(d, p, {kCutter, 7014, 7256}, {}) {}
CMorphedPassesDlg::CMorphedPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7247, 7256}, {7245, 7246, 6703, 6968}) {}
CPencilPassesDlg::CPencilPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7078, 7256}, {6708, 6703, 6968, 6707}) {}
CPlanarPatchDlg::CPlanarPatchDlg(CEntityDatabase* d, CEntityKey p) : CPassPlanDlg(d, p, {7243}, {}) {}
CToolpathSisterToolingDlg::CToolpathSisterToolingDlg(CEntityDatabase* d, CEntityKey p) : CPassPlanDlg(d, p, {7259}, {}) {}
CWaterlinePassesDlg::CWaterlinePassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7084, 7255, 6714, 7256}, {7254, 6712, 6711, 6710, 6968, 6707}) {}
// The surface trimming page is listed unconditionally; DoModal takes it out when the plan doesn't
// trim to surfaces.
CAreaClearancePassesDlg::CAreaClearancePassesDlg(CEntityDatabase* d, CEntityKey p)
    : CZLevelAreaPassesDlg(d, p, {kCutter, 7083, 7240, 6714, kSurfaceTrimmingPage, 7256}, {7254, 6712, 6711, 6710, 6968}) {}
CHorizontalAreaPassesDlg::CHorizontalAreaPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7244, 7240, 7256}, {6968}) {}
// Has the pages of the area clearance dialog, with 7540 in place of 7083.
CCoreRoughingPassesDlg::CCoreRoughingPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CZLevelAreaPassesDlg(d, p, {kCutter, 7540, 7240, 6714, kSurfaceTrimmingPage, 7256}, {7254, 6712, 6711, 6710, 6968}) {}
CAxiallyOffsetPassesDlg::CAxiallyOffsetPassesDlg(CEntityDatabase* d, CEntityKey p) : CPassPlanDlg(d, p, {7263, 7256}, {}) {}
CFilletSurfacesDlg::CFilletSurfacesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7242}, {6703, 6968}) {}
// The three constant stepover dialogs share 7079, 7256, 6705, 6703 and 6968. This one adds 6707,
// the 2D boundary one adds the cutter page, and the 3D boundary one adds neither.
CConstantStepoverPassesFromPassesDlg::CConstantStepoverPassesFromPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {7079, 7256}, {6705, 6703, 6968, 6707}) {}
CConstantStepoverPassesFrom2DBoundariesDlg::CConstantStepoverPassesFrom2DBoundariesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {kCutter, 7079, 7256}, {6705, 6703, 6968}) {}
CConstantStepoverPassesFrom3DBoundariesDlg::CConstantStepoverPassesFrom3DBoundariesDlg(CEntityDatabase* d, CEntityKey p)
    : CPassPlanDlg(d, p, {7079, 7256}, {6705, 6703, 6968}) {}

// The database is dereferenced at once, so it must not be null. The caller owns the dialog and
// must test for null before running it.
std::unique_ptr<CPlanBaseDlg> CreatePassPlanDialog(CEntityDatabase* database, CEntityKey plan) {
  switch (database->GetEntityTypeNumber(plan)) {
    case 5124: return std::make_unique<CRasterPassesDlg>(database, plan);
    case 5144: return std::make_unique<CSpiralPassesDlg>(database, plan);
    case 5143: return std::make_unique<CRadialPassesDlg>(database, plan);
    case 5138: return std::make_unique<CBoundaryPassesDlg>(database, plan);
    case 5171: return std::make_unique<CMorphedPassesDlg>(database, plan);
    case 5135: return std::make_unique<CPencilPassesDlg>(database, plan);
    case 5180: return std::make_unique<CPlanarPatchDlg>(database, plan);
    case 5207: return std::make_unique<CToolpathSisterToolingDlg>(database, plan);
    case 5174: return std::make_unique<CWaterlinePassesDlg>(database, plan);
    case 5173: return std::make_unique<CAreaClearancePassesDlg>(database, plan);
    case 5178: return std::make_unique<CHorizontalAreaPassesDlg>(database, plan);
    case 5216: return std::make_unique<CCoreRoughingPassesDlg>(database, plan);
    case 5179: return std::make_unique<CAxiallyOffsetPassesDlg>(database, plan);
    case 5177: return std::make_unique<CFilletSurfacesDlg>(database, plan);
    case 5133: return std::make_unique<CConstantStepoverPassesFromPassesDlg>(database, plan);
    case 5132: return std::make_unique<CConstantStepoverPassesFrom2DBoundariesDlg>(database, plan);
    case 5189: return std::make_unique<CConstantStepoverPassesFrom3DBoundariesDlg>(database, plan);
    default: return nullptr;
  }
}
