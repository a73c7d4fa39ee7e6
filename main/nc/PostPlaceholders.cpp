#include "nc/PostPlaceholders.h"

namespace {

using Id = TPlaceholderId;
using M = TPlaceholderMatch;

constexpr const char* kLength = "mm (inches in INCH MODE), times SCALING AXISn";

// In the order the names are tried: BILLET is found anywhere in a name, so "{SAFEBILLET0}" writes a billet size.
constexpr TPostPlaceholder kRows[] = {
    {Id::LineNumber, "{LINENUM}", "LINENUM", M::Equals,
     "LINE NUMBER CHAR and the next line number in the LINENUMBER format; the number then advances by LINE "
     "NUMBER STEP, so with LINE NUMBERS on a line holding it takes two numbers.",
     ""},
    {Id::Position, "{POSITION}", "POSITION", M::Equals,
     "The axis words of the move being written: for each axis its letter, its value in its format after the "
     "datum shift, and AXIS SEPERATOR. Only the move templates have it.",
     kLength},
    {Id::CentrePosition, "{CENTREPOSITION}", "CENTREPOSITION", M::Equals,
     "The centre words of the arc being written (OUTPUT CENTRE on), or RADIUS LETTER and its radius. Only the "
     "arc templates have it.",
     kLength},
    {Id::Tool, "{TOOL}", "TOOL", M::Equals, "The tool's number in the TOOL format.", ""},
    {Id::SpindleSpeed, "{SPINDLERPM}", "SPINDLERPM", M::Equals,
     "The plan's spindle speed times SCALING SPINDLE, in the SPINDLE format.", "revolutions per minute"},
    {Id::FeedRate, "{FEEDRATE}", "FEEDRATE", M::Equals,
     "The feed of the moves being written (the plan's cutting or plunge feed) times SCALING FEEDRATE, in the "
     "FEEDRATE format.",
     "mm per minute (inches per minute in INCH MODE)"},
    {Id::Billet, "{BILLETn}", "BILLET", M::Contains,
     "The billet's size along axis n (BILLET0 is its length in X), in axis n's format.", kLength},
    {Id::Safe, "{SAFEn}", "SAFE", M::BeginsWith,
     "SAFEn of the AXES section after the datum shift, in axis n's format; axis n's position is then known as "
     "that value, so a following move need not write it.",
     kLength},
    {Id::FirstAxisLetter, "{FIRSTAXISLETTER}", "FIRSTAXISLETTER", M::BeginsWith,
     "The letter of the lowest axis of the last move; no value before the first move.", ""},
    {Id::Shift, "{SHIFTn}", "SHIFT", M::BeginsWith,
     "The datum shift along axis n (where the program zero is), which every axis word has taken off, in axis "
     "n's format.",
     kLength},
    {Id::Date, "{DATE}", "DATE", M::Equals, "Today's date in the system's short form.", ""},
    {Id::Time, "{TIME}", "TIME", M::Equals, "The time of day in the system's long form, without the zone.", ""},
    {Id::Application, "{APPLICATION}", "APPLICATION", M::Equals, "The program's name: Millrook PRO.", ""},
    {Id::SourceFile, "{SOURCEFILE}", "SOURCEFILE", M::Equals,
     "The model's file, with its folder; a control character in its name is written as \\xNN and a bracket as "
     "\"[\" or \"]\", so that the name neither ends the line nor closes a comment around it.",
     ""},
    {Id::UnitsCode, "{MMINCHCODE}", "MMINCHCODE", M::Equals,
     "INCH CODE in inch mode, METRIC CODE otherwise; when that code is empty, the name is read as a character "
     "code (below), which it does not hold, so it writes \"?\".",
     ""},
    {Id::ToolDiameter, "{TOOLDIAM}", "TOOLDIAM", M::Equals,
     "Always 0: the program hands the post-processor no tool sizes (its comments name each plan's tool and "
     "diameter).",
     ""},
    {Id::Character, "{n}", "", M::Any,
     "Any other name: the character whose code is n modulo 256, n being the name's number ({32} a blank, {40} "
     "\"(\", {41} \")\", {59} \";\", {91} \"[\"); a name without a digit writes \"?\".",
     ""},
};

}  // namespace

std::span<const TPostPlaceholder> PostPlaceholders() { return kRows; }

bool PlaceholderMatches(const TPostPlaceholder& row, const QString& upperName) {
  const QLatin1StringView match(row.match);
  switch (row.how) {
    case M::Equals: return upperName == match;
    case M::Contains: return upperName.contains(match);
    case M::BeginsWith: return upperName.startsWith(match);
    case M::Any: return true;
  }
  return false;
}

bool WritesPlaceholder(const QString& lineTemplate, TPlaceholderId id) {
  for (qsizetype open = lineTemplate.indexOf(u'{'); open >= 0; open = lineTemplate.indexOf(u'{', open + 1)) {
    qsizetype close = lineTemplate.indexOf(u'}', open + 1);
    if (close < 0) close = lineTemplate.size();
    const QString name = lineTemplate.mid(open + 1, close - open - 1).toUpper();
    for (const TPostPlaceholder& row : PostPlaceholders())
      if (PlaceholderMatches(row, name)) {
        if (row.id == id) return true;
        break;
      }
  }
  return false;
}
