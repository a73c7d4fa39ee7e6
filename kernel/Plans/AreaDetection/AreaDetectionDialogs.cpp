/*
 * Each constructor hands AddPages its page templates in two groups: the first starts with the
 * shared cutter page, the second, where it is filled, with the holder page.
 */
#include "Plans/AreaDetection/AreaDetectionDialogs.h"

namespace {
constexpr std::int32_t kCutter = kCutterPageTemplate;
constexpr std::int32_t kHolderPage = 6968;
}  // namespace

CDetectRestAreasDlg::CDetectRestAreasDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({kCutter, 6709}, {kHolderPage, 7081});
}
CDetectTheoreticalRestAreasDlg::CDetectTheoreticalRestAreasDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({kCutter, 7026}, {kHolderPage, 7081});
}
CDetectShallowAreasDlg::CDetectShallowAreasDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({kCutter, 7022}, {kHolderPage, 7023});
}
CDetectContactAreasDlg::CDetectContactAreasDlg(CEntityDatabase* d, CEntityKey p) : CPlanBaseDlg(d, p) {
  AddPages({kCutter, 6704}, {kHolderPage, 7023});
}
CWaterlinePlusParallelPencilPassesDlg::CWaterlinePlusParallelPencilPassesDlg(CEntityDatabase* d, CEntityKey p)
    : CPlanBaseDlg(d, p) {
  // The second group is empty, so this dialog passes on no holder page; its first group has three
  // pages instead of two.
  AddPages({kCutter, 7026, 7596}, {});
}
