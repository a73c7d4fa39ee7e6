#pragma once
// The rows of a point table after the control has probed it: each measured row holds its row number, the
// point name, the start, end and measured points, four numbers nobody reads, and the task label's first word.

#include <functional>
#include <string>
#include <string_view>

#include "Geometry/Coordinates.h"

struct CInspectionResultRow {
  int number = 0;
  std::string name;
  CVector3f start, end, measured;
  std::string label;
};

// A line that starts with a digit and holds 15 or more white-space separated tokens: a positive row number,
// the name, thirteen numbers and the optional label. False for every other line (unfilled rows, the frame,
// a coordinate that is not a finite single-precision number). Only the first 1023 characters of a line count.
bool ParseInspectionResultRow(std::string_view line, CInspectionResultRow& row);

// Whether a line that ParseInspectionResultRow refuses was meant as a measured row: it starts with a digit and
// holds 15 or more tokens, so a number in it is not one (NaN, inf, binary bytes).
bool LooksLikeMeasuredRow(std::string_view line);
// Whether a line is a row as the CNC-file plan writes it, not yet filled by the control: it starts with a digit
// and holds 8 to 14 tokens (the row number, the name, six coordinates and the label).
bool LooksLikeUnfilledRow(std::string_view line);

// What the walk tells besides the rows: the 1-based number of each line that looks measured but was refused,
// each unfilled row, and the fraction of the table walked, every few thousand lines.
struct CInspectionTableWalk {
  std::function<void(int lineNumber)> refused;
  std::function<void()> unfilled;
  std::function<void(double fraction)> progress;
};

// Every measured row of the table, in file order.
void ForEachInspectionResultRow(std::string_view table, const std::function<void(const CInspectionResultRow&)>& take,
                                const CInspectionTableWalk& walk = {});
