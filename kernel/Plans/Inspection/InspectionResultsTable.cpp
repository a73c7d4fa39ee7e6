/*
 * Splits a point table into lines and sorts them into measured, refused and unfilled rows by their
 * first character, token count and numbers. ForEachInspectionResultRow tries the full parse first
 * and falls back on the token count only for lines that fail it. The table is walked through views
 * without copying it, and one row object is refilled for each measured line, so a callback must
 * copy what it wants to keep.
 */
#include "Plans/Inspection/InspectionResultsTable.h"

#include <cmath>
#include <cstddef>
#include <limits>

#include "Runtime/NumberText.h"

namespace {

constexpr std::size_t kLongestRead = 1023;
// Fifteen required tokens and the first word of the label; further words are not split off.
constexpr int kMostTokens = 16;

bool IsScanSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

std::u16string Widened(std::string_view ascii) { return std::u16string(ascii.begin(), ascii.end()); }

bool SingleReal(std::string_view token, float& value) {
  double read = 0.0;
  if (!ParseRealStrict(Widened(token), read)) return false;
  // The range is checked before the cast, since converting a double beyond the float range is
  // undefined. 1e39 is refused here.
  if (!std::isfinite(read) || std::fabs(read) > std::numeric_limits<float>::max()) return false;
  value = static_cast<float>(read);
  return true;
}

}  // namespace

bool ParseInspectionResultRow(std::string_view line, CInspectionResultRow& row) {
  if (line.size() > kLongestRead) line = line.substr(0, kLongestRead);
  if (line.empty() || line[0] < '0' || line[0] > '9') return false;
  std::string_view tokens[kMostTokens];
  int count = 0;
  for (std::size_t i = 0; i < line.size() && count < kMostTokens;) {
    while (i < line.size() && IsScanSpace(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !IsScanSpace(line[i])) ++i;
    if (i > begin) tokens[count++] = line.substr(begin, i - begin);
  }
  if (count < 15) return false;
  int number = 0;
  if (!ParseIntStrict(Widened(tokens[0]), number) || number <= 0) return false;
  float values[13];
  // Tokens 2 to 14 must all be numbers, also the last four, which are not stored. The row is
  // written only after this loop, so a refused line leaves it untouched.
  for (int k = 0; k < 13; ++k)
    if (!SingleReal(tokens[2 + k], values[k])) return false;
  row.number = number;
  row.name = std::string(tokens[1]);
  row.start = {values[0], values[1], values[2]};
  row.end = {values[3], values[4], values[5]};
  row.measured = {values[6], values[7], values[8]};
  // Set to empty when there is no label, because the row object still holds the label of the line
  // before.
  row.label = count == kMostTokens ? std::string(tokens[15]) : std::string();
  return true;
}

namespace {

// The tokens of a line that starts with a digit, counted up to 15; 0 for any other line.
int RowTokens(std::string_view line) {
  // The same cut as in the parser, so both see the same tokens in an overlong line.
  if (line.size() > kLongestRead) line = line.substr(0, kLongestRead);
  if (line.empty() || line[0] < '0' || line[0] > '9') return 0;
  int count = 0;
  for (std::size_t i = 0; i < line.size() && count < 15;) {
    while (i < line.size() && IsScanSpace(line[i])) ++i;
    const std::size_t begin = i;
    while (i < line.size() && !IsScanSpace(line[i])) ++i;
    if (i > begin) ++count;
  }
  return count;
}

}  // namespace

bool LooksLikeMeasuredRow(std::string_view line) { return RowTokens(line) >= 15; }
bool LooksLikeUnfilledRow(std::string_view line) {
  const int tokens = RowTokens(line);
  return tokens >= 8 && tokens < 15;
}

void ForEachInspectionResultRow(std::string_view table, const std::function<void(const CInspectionResultRow&)>& take,
                                const CInspectionTableWalk& walk) {
  constexpr int kLinesPerReport = 4096;
  const double size = static_cast<double>(table.size());
  CInspectionResultRow row;
  int lineNumber = 0;
  // A line break at the very end adds no further line, while an empty line in between counts,
  // which keeps the numbers equal to those of a text editor. A carriage return before the break is
  // white space to the parser.
  while (!table.empty()) {
    const std::size_t end = table.find('\n');
    const std::string_view line = table.substr(0, end);
    table = end == std::string_view::npos ? std::string_view() : table.substr(end + 1);
    ++lineNumber;
    if (ParseInspectionResultRow(line, row))
      take(row);
    else if (walk.refused && LooksLikeMeasuredRow(line))
      walk.refused(lineNumber);
    else if (walk.unfilled && LooksLikeUnfilledRow(line))
      walk.unfilled();
    if (walk.progress && lineNumber % kLinesPerReport == 0) walk.progress(1.0 - static_cast<double>(table.size()) / size);
  }
}
