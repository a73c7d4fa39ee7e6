#pragma once
// The drilling tool page of the drilling cycle dialog without a window: it offers the run's recent drilling
// tools and derives the drill's geometry from the cycle type before the controls refresh.

#include <cstdint>

#include "Plans/Tools/CutterPage.h"

class CPlanEditor;

// "Description [shank, body, thickness] holder", the thickness in Z after a comma when it differs.
CString RecentDrillingToolEntryText(const CutterRecord& record);

class CDrillingToolPage {
public:
  static constexpr std::int32_t kTemplateNumber = 7556;
  CDrillingToolPage(CPlanEditor& editor, CDrillingToolStore* store, bool holderCheck)
      : editor_(editor), store_(store), page_(editor, store, holderCheck), holderCheck_(holderCheck) {}

  CRecentCutterList RecentTools() const;
  // Records the plan's drill in the drilling tool store, as the cutter page records a cutter.
  void StoreRecentTool(const KernelSettings* settings = nullptr) { page_.StoreRecentTool(settings); }
  // Writes the drill's geometry for the cycle type into the editor: corner radius 0, flute length, adjusted
  // and plain cutter diameter, shank and flute diameter and shaft radius.
  void UpdateControls();

private:
  CPlanEditor& editor_;
  CDrillingToolStore* store_;
  CCutterPage page_;
  bool holderCheck_;
};
