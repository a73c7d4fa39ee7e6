/*
 * Empties every handler, the row comparison included; a handler added to the class needs its own
 * line here to be dropped too.
 */
#include "controls/GridEvents.h"

void TKGridEvents::ClearHandlers() {
  OnSelectCell = nullptr;
  OnActiveColChanged = nullptr;
  OnGetCellProps = nullptr;
  OnDrawCell = nullptr;
  OnDrawHeader = nullptr;
  OnHeaderClick = nullptr;
  OnCompareRows = nullptr;
  OnColumnMoved = nullptr;
  OnRowMoved = nullptr;
  OnContextPopup = nullptr;
  OnGetEditText = nullptr;
  OnSetEditText = nullptr;
  OnCancelEdit = nullptr;
  OnButtonClick = nullptr;
  OnSelChange = nullptr;
}
