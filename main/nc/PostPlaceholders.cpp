/*
 * Holds the one ordered table that ties placeholder names in templates to member functions of
 * TPostProc, and answers questions about it. The post-processor's ExpandLine walks the same rows
 * and calls the function of the first match that yields a value. WritesPlaceholder only asks which
 * row a name reaches and calls no value function, so it moves no line number, position or speed.
 * Order is part of the table's meaning: a row takes the names it shares with the rows below it, so
 * the catch-all has to stay last.
 */
#include "nc/PostPlaceholders.h"

#include "nc/PostProcessor.h"

namespace {

using M = TPlaceholderMatch;
using P = TPostProc;

constexpr const char* kLength = "mm (inches in INCH MODE), times SCALING AXISn";

}  // namespace

// The rows name the post-processor's own functions, which it lets this one list.
std::span<const TPostPlaceholder> PostPlaceholders() {
  // In the order the names are tried: BILLET is found anywhere in a name, so "{SAFEBILLET0}" writes a billet size.
  static constexpr TPostPlaceholder kRows[] = {
      {"{LINENUM}", "LINENUM", M::Equals, &P::LineNumberValue,
       "LINE NUMBER CHAR and the next line number in the LINENUMBER format; the number then advances by LINE "
       "NUMBER STEP, so with LINE NUMBERS on a line holding it takes two numbers.",
       ""},
      {"{POSITION}", "POSITION", M::Equals, &P::PositionValue,
       "The axis words of the move being written: for each axis its letter, its value in its format after the "
       "datum shift, and AXIS SEPERATOR. Only the move templates have it.",
       kLength},
      {"{CENTREPOSITION}", "CENTREPOSITION", M::Equals, &P::CentrePositionValue,
       "The centre words of the arc being written (OUTPUT CENTRE on), or RADIUS LETTER and its radius. Only the "
       "arc templates have it.",
       kLength},
      {"{TOOL}", "TOOL", M::Equals, &P::ToolValue, "The tool's number in the TOOL format.", ""},
      {"{SPINDLERPM}", "SPINDLERPM", M::Equals, &P::SpindleSpeedValue,
       "The plan's spindle speed times SCALING SPINDLE, in the SPINDLE format.", "revolutions per minute"},
      {"{FEEDRATE}", "FEEDRATE", M::Equals, &P::FeedRateValue,
       "The feed of the moves being written (the plan's cutting or plunge feed) times SCALING FEEDRATE, in the "
       "FEEDRATE format.",
       "mm per minute (inches per minute in INCH MODE)"},
      {"{BILLETn}", "BILLET", M::Contains, &P::BilletValue,
       "The billet's size along axis n (BILLET0 is its length in X), in axis n's format.", kLength},
      {"{SAFEn}", "SAFE", M::BeginsWith, &P::SafeValue,
       "SAFEn of the AXES section after the datum shift, in axis n's format; axis n's position is then known as "
       "that value, so a following move need not write it.",
       kLength},
      {"{FIRSTAXISLETTER}", "FIRSTAXISLETTER", M::BeginsWith, &P::FirstAxisLetterValue,
       "The letter of the lowest axis of the last move; no value before the first move.", ""},
      {"{SHIFTn}", "SHIFT", M::BeginsWith, &P::ShiftValue,
       "The datum shift along axis n (where the program zero is), which every axis word has taken off, in axis "
       "n's format.",
       kLength},
      {"{DATE}", "DATE", M::Equals, &P::DateValue, "Today's date in the system's short form.", ""},
      {"{TIME}", "TIME", M::Equals, &P::TimeValue, "The time of day in the system's long form, without the zone.", ""},
      {"{APPLICATION}", "APPLICATION", M::Equals, &P::ApplicationValue, "The program's name: Millrook PRO.", ""},
      {"{SOURCEFILE}", "SOURCEFILE", M::Equals, &P::SourceFileValue,
       "The model's file, with its folder; a control character in its name is written as \\xNN and a bracket as "
       "\"[\" or \"]\", so that the name neither ends the line nor closes a comment around it.",
       ""},
      {"{MMINCHCODE}", "MMINCHCODE", M::Equals, &P::UnitsCodeValue,
       "INCH CODE in inch mode, METRIC CODE otherwise; when that code is empty, the name is read as a character "
       "code (below), which it does not hold, so it writes \"?\".",
       ""},
      {"{TOOLDIAM}", "TOOLDIAM", M::Equals, &P::ToolDiameterValue,
       "Always 0: the program hands the post-processor no tool sizes (its comments name each plan's tool and "
       "diameter).",
       ""},
      {"{n}", "", M::Any, &P::CharacterValue,
       "Any other name: the character whose code is n modulo 256, n being the name's number ({32} a blank, {40} "
       "\"(\", {41} \")\", {59} \";\", {91} \"[\"); a name without a digit writes \"?\".",
       ""},
  };
  // The rows have static storage, so the span stays valid after the return and callers may keep
  // pointers into it.
  return kRows;
}

// The comparison tells cases apart and the rows' names are in capitals, so a name passed in lower
// case would reach only the catch-all row. "SAFEBILLET0" matches both the BILLET row (contains)
// and the SAFE row (begins with); the caller settles that by taking the first.
bool PlaceholderMatches(const TPostPlaceholder& row, const QString& upperName) {
  const QLatin1StringView match(row.match);
  switch (row.how) {
    case M::Equals: return upperName == match;
    case M::Contains: return upperName.contains(match);
    case M::BeginsWith: return upperName.startsWith(match);
    // Takes even an empty name, as "{}" gives, so each name finds at least one row.
    case M::Any: return true;
  }
  return false;
}

// InstallDefinition uses this to pick the tool change lines that write the spindle speed. Rows are
// told apart by their member function pointer, so two rows sharing one function would count as the
// same placeholder.
bool WritesPlaceholder(const QString& lineTemplate, TPlaceholderValue value) {
  for (qsizetype open = lineTemplate.indexOf(u'{'); open >= 0; open = lineTemplate.indexOf(u'{', open + 1)) {
    qsizetype close = lineTemplate.indexOf(u'}', open + 1);
    // An opening brace without its partner takes the rest of the line as its name, as ExpandLine
    // does.
    if (close < 0) close = lineTemplate.size();
    const QString name = lineTemplate.mid(open + 1, close - open - 1).toUpper();
    for (const TPostPlaceholder& row : PostPlaceholders())
      if (PlaceholderMatches(row, name)) {
        if (row.value == value) return true;
        // The first matching row decides, even where its function would give no value when called:
        // "{MMINCHCODE}" counts as the units code here although an empty code sends the expansion
        // on to the character row.
        break;
      }
  }
  return false;
}
