#pragma once
// The drilling tool page of the drilling cycle dialog without a window: it offers the run's recent drilling
// tools and derives the drill's geometry from the cycle type before the controls refresh.

#include <cstdint>

#include "Plans/Tools/CutterPage.h"

class CPlanEditor;

// "Description [shank, body, thickness] holder", the thickness in Z after a comma when it differs.
CString RecentDrillingToolEntryText(const CutterRecord& record);

class CDrillingToolPage : public CCutterPage {
public:
  static constexpr std::int32_t kTemplateNumber = 7556;
  CDrillingToolPage(CPlanEditor& editor, CDrillingToolStore* store, bool holderCheck)
      : CCutterPage(editor, store, holderCheck, kTemplateNumber) {}

  CRecentCutterList RecentTools() const { return RecentCutters(); }
  // Writes the drill's geometry for the cycle type into the editor (corner radius 0, flute length, adjusted
  // and plain cutter diameter, shank and flute diameter and shaft radius), then refreshes as the cutter page.
  void UpdateControls(bool force) override;

protected:
  CString EntryText(const CutterRecord& record) const override { return RecentDrillingToolEntryText(record); }
};

// The drilling tool page of the drilling cycle's sheet, with the run's drilling tool store; safe to call
// repeatedly.
void RegisterDrillingToolPage();
