#pragma once
// The tool page of the machining plans' dialogs, without a window: the list of the run's recent cutters it
// offers, and the plan's tool recorded as the most recent one when the dialog stores its plan. In holder-check
// mode (editing passes against the tool holder) it neither preselects nor records.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "Plans/Tools/CutterPicture.h"
#include "Plans/Tools/CutterRecord.h"
#include "Plans/Tools/CutterStore.h"
#include "Runtime/KString.h"
#include "UI/PlanDialogBase.h"

class CPlanEditor;
class KernelSettings;

// "Description [DxR L, T] Holder", the thickness in Z added after a comma when it differs.
CString RecentCutterEntryText(const CutterRecord& record);

struct CRecentCutterList {
  std::vector<CString> entries;  // most recent first
  bool enabled = false;
  int selected = -1;
};

class CCutterPage : public CPlanBasePage {
public:
  static constexpr int kTemplateNumber = kCutterPageTemplate;
  static constexpr int kRequiredBodyLengthControl = 7362;
  CCutterPage(CPlanEditor& editor, CCutterStore* store, bool holderCheck, std::int32_t templateNumber = kTemplateNumber);

  bool HolderCheck() const { return holderCheck_; }
  // Binds the parameter controls and fills the list of recent tools, once: tools recorded while the sheet is
  // open are listed the next time one opens. The contact offset and the required body length show only while
  // the picture shows the reference tool.
  bool OnInitDialog() override;
  // The parameter controls refresh, then the picture is rebuilt from the plan's current values.
  void UpdateControls(bool force) override;
  // The sheet stores its plan: the plan's tool becomes the most recent one.
  void StorePage(CPlanBaseDlg& sheet) override;

  const CCutterImageCtrl& Picture() const { return picture_; }
  // Control 7362 shows the body length the plan's tool needs only while the picture shows the reference tool;
  // the value is the picture's, narrowed to single precision as the control holds it.
  bool ShowsRequiredBodyLength() const { return picture_.ReferenceShown(); }
  double RequiredBodyLengthShown() const { return static_cast<float>(picture_.RequiredBodyLength()); }

  // The combo box as the page opens.
  CRecentCutterList RecentCutters() const;
  // The list the page filled as it opened; empty before.
  const CRecentCutterList& RecentCutterList() const { return recent_; }
  // Records the plan's tool in the store. A description query that fails raises CToolLibraryError and
  // records nothing.
  void StoreRecentTool(const KernelSettings* settings = nullptr);
  // The page's apply hook: unless in holder-check mode or with an empty store, the most recent record's tool
  // texts go into the plan (ToolThicknessZ back to the plan's own default), then its catalogue and records,
  // whose columns are loaded from the library. False when nothing was applied.
  bool ApplyMostRecentTool(const KernelSettings* settings = nullptr) { return ApplyRecentTool(0, settings); }
  // The same with the record at `index` (0 the most recent); false for an index the store does not hold.
  bool ApplyRecentTool(std::size_t index, const KernelSettings* settings = nullptr);
  // The list as the page opened; choosing an entry applies that tool to the plan and shows it chosen.
  bool RecentTools(std::vector<CString>& entries, int& selected, bool& enabled) const override;
  bool ChooseRecentTool(int index) override;
  // The picture of the plan's tool as it stands now, on the kernel's graphics background.
  bool Picture(int width, int height, std::vector<std::uint32_t>& pixels) override;
  // The required body length, in the current length unit.
  bool Readout(CString& label, CString& text, bool& shown) const override;
  // The record of the plan's tool as the dialog shows it.
  CutterRecord RecordOfPlan(const KernelSettings* settings = nullptr);

protected:
  // One entry of the list.
  virtual CString EntryText(const CutterRecord& record) const { return RecentCutterEntryText(record); }
  CPlanEditor& Editor() const { return editor_; }

private:
  CPlanEditor& editor_;
  CCutterStore* store_;
  bool holderCheck_;
  CCutterImageCtrl picture_;
  CRecentCutterList recent_;
};

// The tool page of the machining plans' sheets, with the run's cutter store; safe to call repeatedly.
void RegisterCutterPage();
