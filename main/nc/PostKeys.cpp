/*
 * Turns the key table kKeys into a filled TPostDefinition, either from a definition file or, when
 * the file pointer is null, from the built-in texts. ReadPostDefinition walks the table twice:
 * ReadKey stores every value through the member pointer each row carries, then CheckKey and
 * CheckWrittenText judge the stored values and word the refusal for the first one that fails. The
 * table's order is part of the logic, as some defaults are taken from members that earlier rows
 * have filled. The other functions look up keys, name them and build messages from the same rows,
 * so a key's name, bounds and defaults are kept in one place.
 */
#include "nc/PostKeys.h"

#include <algorithm>
#include <cmath>

#include "base/ControlsShown.h"
#include "base/NumberText.h"
#include "nc/PostDefinitionFile.h"

namespace {

using K = TPostKeyKind;
using D = TPostDefinition;

// Section names are needed beside key names to identify a row: AXIS, SPINDLE and FEEDRATE each
// occur under both FORMAT STRINGS and SCALING.
constexpr const char* kAxes = "AXES";
constexpr const char* kOptions = "OPTIONS";
constexpr const char* kFormats = "FORMAT STRINGS";
constexpr const char* kScaling = "SCALING";
constexpr const char* kLinear = "LINEAR MOVES";
constexpr const char* kArcs = "ARC MOVES";

// Values far from 1 write numbers no control reads; 0 writes every value as 0.
constexpr double kSmallestScale = 1e-4;
// The bounds themselves are allowed, since CheckKey compares with >= and <=: a scale of 10000
// passes and 10001 is refused.
constexpr double kLargestScale = 1e4;

// The built-in definition sets AXIS SEPERATOR, FILE EXTENSION and PLUNGE FEED PERCENTAGE to these values rather
// than keeping what a definition read before it gave, so that a job's program never depends on which
// definitions were read earlier in the session.
constexpr const char* kBuiltInEmpty = "";
constexpr const char* kBuiltInPlungePercent = "50";

// Rows are read from top to bottom, so NUMBER OF AXES must stay above every per-axis key, the
// FORMAT STRINGS row for axis 0 above the one for the later axes, and INITIAL FEED above INITIAL
// FEED NO FEED, which copies it. `fileDefault` serves a key that the source leaves out, while
// `builtIn` is used only without a file: PLUNGE FEED PERCENTAGE is 25 in a file that lacks it and
// 50 in the built-in definition. A flag ignores `fileDefault`: MODAL POSITIONS is off when a file
// lacks it and on in the built-in definition.
const TPostKey kKeys[] = {
    {.section = kAxes, .key = "NUMBER OF AXES", .kind = K::AxisCount, .field = &D::numAxes, .fileDefault = "3",
     .check = TPostCheck::Range, .least = 3, .most = 32,
     .meaning = "How many axes the control has: axis 0 is X, 1 is Y, 2 is Z, and further axes follow them. Arcs "
                "and the built-in lines need the first three."},
    {.section = kAxes, .key = "MODAL POSITIONS", .kind = K::Flag, .field = &D::modalPositions, .builtIn = "TRUE",
     .meaning = "On: a move writes only the axes whose value changed, and a move that changes none writes no "
                "line. Off: every move line repeats every axis whose position is known."},
    {.section = kAxes, .key = "AXIS SEPERATOR", .kind = K::Template, .field = &D::axisSeparator,
     .fileDefault = "{32}", .builtIn = kBuiltInEmpty, .check = TPostCheck::Expands,
     .meaning = "Written after every axis, centre and radius word (the key is spelt so). Expanded once when the "
                "definition is read, so \"{32}\" is one blank; a line never ends in a one-character separator."},
    {.section = kAxes, .key = "AXIS LETTER", .kind = K::TrimmedText, .field = &D::axisLetters,
     .axes = TPostKeyAxes::All, .fallback = TPostFallback::AxisLetter, .emptyIsMissing = true,
     .meaning = "The letter of the words of axis n."},
    {.section = kAxes, .key = "SAFE", .kind = K::Number, .field = &D::safe, .axes = TPostKeyAxes::All,
     .fileDefault = "2",
     .meaning = "The safe position of axis n in mm, which {SAFEn} writes; writing it makes the position known."},

    {.section = kOptions, .key = "INCH MODE", .kind = K::Flag, .field = &D::inchMode,
     .meaning = "On: lengths and feeds are written in inches (divided by 25.4), and {MMINCHCODE} writes INCH "
                "CODE."},
    {.section = kOptions, .key = "FILE EXTENSION", .kind = K::Text, .field = &D::fileExtension,
     .fileDefault = "fnc", .builtIn = kBuiltInEmpty, .check = TPostCheck::FileKind,
     .meaning = "The file type of the programs written for this control, without the dot: the type \"Save CNC "
                "File . . .\" proposes and the batch run writes."},
    {.section = kOptions, .key = "INCH CODE", .kind = K::Text, .field = &D::inchCode, .fileDefault = "G20",
     .meaning = "What {MMINCHCODE} writes in inch mode."},
    {.section = kOptions, .key = "METRIC CODE", .kind = K::Text, .field = &D::metricCode, .fileDefault = "G21",
     .meaning = "What {MMINCHCODE} writes in metric mode."},
    {.section = kOptions, .key = "LINE NUMBERS", .kind = K::Flag, .field = &D::lineNumbers,
     .meaning = "On: every line written from a template begins with LINE NUMBER CHAR, the line number in the "
                "LINENUMBER format and a blank. Plane codes and the car's mirror line carry no number."},
    {.section = kOptions, .key = "ADD COMMENTS", .kind = K::Flag, .field = &D::addComments, .builtIn = "TRUE",
     .meaning = "On: the program's comments (its file, the job's values, the plans) are written, each opened by "
                "COMMENT CHAR."},
    {.section = kOptions, .key = "LINE NUMBER START", .kind = K::Integer, .field = &D::lineNumberStart,
     .fileDefault = "10", .check = TPostCheck::Range, .least = 0, .when = &D::lineNumbers,
     .refusal = TMainMessage::PostLineNumbersRefused, .meaning = "The first line number."},
    {.section = kOptions, .key = "LINE NUMBER STEP", .kind = K::Integer, .field = &D::lineNumberStep,
     .fileDefault = "10", .check = TPostCheck::Range, .least = 1, .when = &D::lineNumbers,
     .refusal = TMainMessage::PostLineNumbersRefused, .meaning = "What each line number adds to the one before."},
    {.section = kOptions, .key = "LINE NUMBER CHAR", .kind = K::Text, .field = &D::lineNumberChar,
     .fileDefault = "N", .meaning = "Written before every line number."},
    {.section = kOptions, .key = "COMMENT CHAR", .kind = K::Template, .field = &D::commentChar, .fileDefault = "(",
     .meaning = "Opens every comment; a template, so \"{59}\" writes \";\". A comment opened by \"(\" is closed "
                "by \")\", and brackets inside it are written as \"[\" and \"]\". A control character in a "
                "comment's text (a file's name, a plan's description) is written as \\xNN."},
    {.section = kOptions, .key = "COMMENT", .kind = K::Label, .field = std::monostate(),
     .meaning = "Shown after the file's name in the list of post-processors (\"LinuxCNC - RS274/NGC controls, "
                "metric\"); not written into programs."},

    {.section = kFormats, .key = "TOOL", .kind = K::Format, .field = &D::toolFormat, .fileDefault = "%0:0.2d%0:0.2d",
     .check = TPostCheck::Writes, .most = kPostWidestField, .writes = TPostWrites::Whole,
     .meaning = "The tool number of {TOOL}."},
    {.section = kFormats, .key = "AXIS", .kind = K::Format, .field = &D::axisFormats, .axes = TPostKeyAxes::First,
     .fileDefault = "%1.3f", .check = TPostCheck::Writes, .most = kPostWidestField,
     .writes = TPostWrites::WholeWithLetterD,
     .meaning = "The values of axis 0. With a \"D\" anywhere in it, the axis words of moves and {SAFEn} are "
                "rounded to whole numbers; billet, shift, centre and radius values are always written as "
                "decimals, which such a format cannot write."},
    {.section = kFormats, .key = "AXIS", .kind = K::Format, .field = &D::axisFormats,
     .axes = TPostKeyAxes::AfterFirst, .fallback = TPostFallback::FirstAxis, .emptyIsMissing = true,
     .check = TPostCheck::Writes, .most = kPostWidestField, .writes = TPostWrites::WholeWithLetterD,
     .meaning = "The values of axis n, as AXIS0 for axis 0."},
    {.section = kFormats, .key = "SPINDLE", .kind = K::Format, .field = &D::spindleFormat, .fileDefault = "%1.0f",
     .check = TPostCheck::Writes, .most = kPostWidestField, .writes = TPostWrites::Decimal,
     .meaning = "The spindle speed of {SPINDLERPM}."},
    {.section = kFormats, .key = "FEEDRATE", .kind = K::Format, .field = &D::feedFormat, .fileDefault = "%1.0f",
     .check = TPostCheck::Writes, .most = kPostWidestField, .writes = TPostWrites::WholeWithLetterD,
     .meaning = "The feed of {FEEDRATE}. With a \"D\" anywhere in it, the feed is rounded to a whole number (halves "
                "to the even one) and is at least 1; otherwise a feed its decimals would round to 0 is written "
                "with the decimals it needs."},
    {.section = kFormats, .key = "LINENUMBER", .kind = K::Format, .field = &D::lineNumberFormat,
     .fileDefault = "%6D", .check = TPostCheck::Writes, .most = kPostWidestField, .writes = TPostWrites::Whole,
     .meaning = "The line numbers of LINE NUMBERS and {LINENUM}."},

    {.section = kScaling, .key = "AXIS", .kind = K::Number, .field = &D::axisScales, .axes = TPostKeyAxes::All,
     .fileDefault = "1", .numbersOnly = true, .check = TPostCheck::Magnitude, .least = kSmallestScale,
     .most = kLargestScale,
     .meaning = "Every value of axis n is multiplied by it before it is written: -1 turns the axis round."},
    {.section = kScaling, .key = "SPINDLE", .kind = K::Number, .field = &D::spindleScale, .fileDefault = "1",
     .numbersOnly = true, .check = TPostCheck::Range, .least = kSmallestScale, .most = kLargestScale,
     .refusal = TMainMessage::PostScaleNotPositive,
     .meaning = "The spindle speed is multiplied by it before it is written."},
    {.section = kScaling, .key = "FEEDRATE", .kind = K::Number, .field = &D::feedScale, .fileDefault = "1",
     .numbersOnly = true, .check = TPostCheck::Range, .least = kSmallestScale, .most = kLargestScale,
     .refusal = TMainMessage::PostScaleNotPositive,
     .meaning = "The feed is multiplied by it before it is written."},

    {.section = kLinear, .key = "RAPID", .kind = K::Template, .field = &D::rapid, .fileDefault = "G0 {POSITION}",
     .check = TPostCheck::WritesMove, .motion = 0, .meaning = "The line of a rapid move."},
    {.section = kLinear, .key = "INITIAL FEED", .kind = K::Template, .field = &D::initialFeed,
     .fileDefault = "G1 {POSITION} F{FEEDRATE}", .check = TPostCheck::WritesMove, .motion = 1, .carriesFeed = true,
     .meaning = "The first feed move after a rapid, a tool change or a change of feed: it carries the feed word."},
    {.section = kLinear, .key = "INITIAL FEED NO FEED", .kind = K::Template, .field = &D::initialFeedNoFeed,
     .fallback = TPostFallback::EarlierKey, .fallbackKey = "INITIAL FEED", .builtIn = "G1 {POSITION}",
     .check = TPostCheck::WritesMove, .motion = 1,
     .meaning = "The first feed move after an arc, when the feed word stands."},
    {.section = kLinear, .key = "FEED", .kind = K::Template, .field = &D::feed, .fileDefault = "{POSITION}",
     .check = TPostCheck::WritesMove, .meaning = "A feed move after another feed move."},
    {.section = kLinear, .key = "PLUNGE FEED PERCENTAGE", .kind = K::Number, .field = &D::plungePercent,
     .fileDefault = "25", .builtIn = kBuiltInPlungePercent, .check = TPostCheck::Clamp, .least = 1, .most = 200,
     .below = 50,
     .meaning = "Read and kept with the definition, but no line depends on it: the "
                "program's plunge feed is the plunge rate of the Tooling page."},

    {.section = kArcs, .key = "CENTRE LETTER", .kind = K::Text, .field = &D::centreLetters,
     .axes = TPostKeyAxes::All, .fallback = TPostFallback::CentreLetter, .emptyIsMissing = true,
     .meaning = "The letter of the arc centre word of axis n (blanks kept)."},
    {.section = kArcs, .key = "EXPAND ARCS", .kind = K::Flag, .field = &D::expandArcs,
     .meaning = "On: every arc is written as feed moves ARC STEP SIZE apart, for controls that refuse arcs."},
    {.section = kArcs, .key = "ARC STEP SIZE", .kind = K::Number, .field = &D::arcStepSize, .fileDefault = "0.2",
     .check = TPostCheck::Range, .least = 0.001,
     .meaning = "How far apart, in mm, the points of an arc written as feed moves are."},
    {.section = kArcs, .key = "PLANE SWITCHING", .kind = K::Flag, .field = &D::planeSwitching, .builtIn = "TRUE",
     .meaning = "On: arcs in the XZ and YZ planes are written as arcs after their plane code. Off: only arcs in "
                "the XY plane are; the others become feed moves."},
    {.section = kArcs, .key = "PLANE01 CODE", .kind = K::Text, .field = &D::plane01Code, .fileDefault = "G17",
     .meaning = "Written before the first arc in the XY plane, as it stands (no placeholders, no line number)."},
    {.section = kArcs, .key = "PLANE02 CODE", .kind = K::Text, .field = &D::plane02Code, .fileDefault = "G18",
     .meaning = "Written before the first arc in the XZ plane, as it stands."},
    {.section = kArcs, .key = "PLANE03 CODE", .kind = K::Text, .field = &D::plane12Code, .fileDefault = "G19",
     .meaning = "Written before the first arc in the YZ plane, as it stands."},
    {.section = kArcs, .key = "OUTPUT CENTRE", .kind = K::Flag, .field = &D::outputCentre, .builtIn = "TRUE",
     .meaning = "On: {CENTREPOSITION} writes the arc's centre words. Off: it writes RADIUS LETTER and the radius."},
    {.section = kArcs, .key = "ABSOLUTE CENTRE", .kind = K::Flag, .field = &D::absoluteCentre,
     .meaning = "On: centres are written as positions (after the datum shift). Off: as the distance from the "
                "arc's start."},
    {.section = kArcs, .key = "RADIUS LETTER", .kind = K::Text, .field = &D::radiusLetter, .fileDefault = "R",
     .meaning = "The letter of the radius word when OUTPUT CENTRE is off."},
    {.section = kArcs, .key = "CW MOVE", .kind = K::Template, .field = &D::cwMove,
     .fileDefault = "G2 {POSITION} {CENTREPOSITION}", .builtIn = "G2 {POSITION} {CENTREPOSITION} ",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs,
     .meaning = "A clockwise arc after another clockwise arc."},
    {.section = kArcs, .key = "CCW MOVE", .kind = K::Template, .field = &D::ccwMove,
     .fileDefault = "G3 {POSITION} {CENTREPOSITION}", .builtIn = "G3 {POSITION} {CENTREPOSITION} ",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs,
     .meaning = "A counter-clockwise arc after another counter-clockwise arc."},
    {.section = kArcs, .key = "INITIAL CW MOVE", .kind = K::Template, .field = &D::initialCwMove,
     .fileDefault = "G2 {POSITION} {CENTREPOSITION}  F{FEEDRATE}",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs, .motion = 2, .carriesFeed = true,
     .meaning = "The first clockwise arc after a rapid, a tool change or a change of feed."},
    {.section = kArcs, .key = "INITIAL CW MOVE NO FEED", .kind = K::Template, .field = &D::initialCwMoveNoFeed,
     .fileDefault = "G2 {POSITION} {CENTREPOSITION} ",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs, .motion = 2,
     .meaning = "The first clockwise arc after another kind of move, when the feed word stands."},
    {.section = kArcs, .key = "INITIAL CCW MOVE", .kind = K::Template, .field = &D::initialCcwMove,
     .fileDefault = "G3 {POSITION} {CENTREPOSITION}  F{FEEDRATE}",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs, .motion = 3, .carriesFeed = true,
     .meaning = "The first counter-clockwise arc after a rapid, a tool change or a change of feed."},
    {.section = kArcs, .key = "INITIAL CCW MOVE NO FEED", .kind = K::Template, .field = &D::initialCcwMoveNoFeed,
     .fileDefault = "G3 {POSITION} {CENTREPOSITION}", .builtIn = "G3 {POSITION} {CENTREPOSITION} ",
     .check = TPostCheck::WritesMove, .unless = &D::expandArcs, .motion = 3,
     .meaning = "The first counter-clockwise arc after another kind of move, when the feed word stands."},
    {.section = kArcs, .key = "MIN ARC RADIUS", .kind = K::Number, .field = &D::minArcRadius, .fileDefault = "0.1",
     .meaning = "An arc of a smaller radius, in mm, is written as one feed move to its end."},
    {.section = kArcs, .key = "SINGLE QUADRANT ARCS", .kind = K::Flag, .field = &D::singleQuadrantArcs,
     .meaning = "On: arcs are split where they cross a quadrant, for controls whose arcs may not span two."},

    {.section = "HEADER", .key = "", .kind = K::Lines, .field = &D::header,
     .builtIn = "(Source File: {SOURCEFILE}\n{MMINCHCODE}\nG90\n(Quarrow Default Post Processor\n"
                "{40}G Code created by - {APPLICATION}\n{40}Date: {DATE}\n{40}Time: {TIME}\n"
                "{91}BILLET X{BILLET0} Y{BILLET1} Z{BILLET2}\n{91}EDGEMOVE X{SHIFT0} Y{SHIFT1} Z{SHIFT2}\n"
                "G91 G28 X0 Y0 Z0 M05",
     .meaning = "The lines that begin the program, after its comments."},
    {.section = "FOOTER", .key = "", .kind = K::Lines, .field = &D::footer,
     .builtIn = "G00 Z{safe2}\nG91 G28 X0 Y0 Z0 M05\nG90\nM30", .meaning = "The lines that end the program."},
    {.section = "TOOL CHANGE", .key = "", .kind = K::Lines, .field = &D::toolChange,
     .builtIn = "M05\nG90 M6 T{TOOL}\nM03 S{SPINDLERPM}", .check = TPostCheck::StartsSpindle,
     .meaning = "The lines written when the program changes to another tool, the first tool included; every "
                "axis's position is unknown after them, so the next move writes every axis. They start the "
                "spindle at the plan's speed, as no cut may run with it stopped. A plan that keeps the tool of "
                "the plan before it at another speed writes only the lines holding {SPINDLERPM}."},
};

// The table's texts must stay within Latin-1, as each byte becomes one character; a letter stored
// as two UTF-8 bytes would come out as two wrong ones.
QString Latin(const char* text) { return QString::fromLatin1(text); }

}  // namespace

// The category covers U+0000 to U+001F and U+007F to U+009F, so tabs and line breaks count as
// control characters too.
bool IsControlCharacter(QChar c) { return c.category() == QChar::Other_Control; }

namespace {

// Only these five words switch a flag on, with blanks around them and their case ignored: " yes "
// is true, while "on" and "2" are false like any other text.
bool IsTrueText(const QString& text) {
  const QString value = text.trimmed().toUpper();
  return value == u"TRUE" || value == u"T" || value == u"1" || value == u"Y" || value == u"YES";
}

// The axes a per-axis key is written for; {-1} for a key of its own.
std::vector<int> AxesOf(const TPostKey& key, int numAxes) {
  // With three axes, All gives 0, 1, 2 and AfterFirst gives 1, 2. The single -1 of an ordinary key
  // lets callers run one loop for both sorts of key; they must test for it before they use the
  // axis as an index.
  std::vector<int> axes;
  switch (key.axes) {
    case TPostKeyAxes::None: return {-1};
    case TPostKeyAxes::First: return {0};
    case TPostKeyAxes::All:
    case TPostKeyAxes::AfterFirst:
      for (int a = key.axes == TPostKeyAxes::All ? 0 : 1; a < numAxes; ++a) axes.push_back(a);
      return axes;
  }
  return axes;
}

// Axis 2 of SAFE is "SAFE2", while a negative axis gives the bare key. Files are searched by this
// name and refusals quote it.
QString NameOf(const TPostKey& key, int axis) {
  return axis < 0 ? Latin(key.key) : Latin(key.key) + QString::number(axis);
}

// The text a file (or the built-in definition) gives for a key; nothing when it gives none.
std::optional<QString> SourceText(const TPostKey& key, const QString& name, const TPostDefinitionFile* file) {
  std::optional<QString> text;
  // With a file, `builtIn` is never consulted, so a key missing from the file goes on to
  // DefaultText and not to the built-in text. A null `builtIn` likewise leaves the text unset,
  // which is different from an empty one.
  if (file) text = file->Value(Latin(key.section), name);
  else if (key.builtIn) text = Latin(key.builtIn);
  // Trimming comes before the test for empty text, so an AXIS LETTER of blanks counts as missing
  // and gets its default letter. CENTRE LETTER is not of this kind: a single blank there is kept
  // as the letter.
  if (text && key.kind == K::TrimmedText) *text = text->trimmed();
  // Without `emptyIsMissing` an empty text stands as the value: a file that gives RADIUS LETTER an
  // empty text gets no letter, not the default "R".
  if (text && text->isEmpty() && key.emptyIsMissing) text.reset();
  return text;
}

// Gives the text used when SourceText finds none. Two of the cases read `d` while it is still
// being filled, so they are right only for keys whose source row has already been read.
QString DefaultText(const TPostKey& key, const TPostDefinition& d, int axis) {
  switch (key.fallback) {
    case TPostFallback::Text: return key.fileDefault ? Latin(key.fileDefault) : QString();
    case TPostFallback::AxisLetter: return DefaultAxisLetter(axis);
    case TPostFallback::CentreLetter: return DefaultCentreLetter(axis);
    // Axis 0's format is in place by now, because its row stands above this one: with AXIS0 given
    // as "%1.4f" and AXIS1 left out, axis 1 also gets "%1.4f".
    case TPostFallback::FirstAxis: return d.axisFormats.empty() ? QString() : d.axisFormats[0].Text();
    case TPostFallback::EarlierKey:
      // The member is found through the earlier key's own row, so `fallbackKey` must name a key of
      // the same section that is held as a plain string; otherwise the default is an empty text.
      if (const TPostKey* earlier = FindPostKey(Latin(key.section), Latin(key.fallbackKey)))
        if (const auto* field = std::get_if<QString TPostDefinition::*>(&earlier->field)) return d.**field;
      return {};
  }
  return {};
}

// Text that is no number is replaced by the key's default without a refusal; keys that must not be
// so lenient set `numbersOnly`, which ReadKey tests before it gets here. A default that is itself
// no number counts as 0.
TAxisValue NumberOf(const TPostKey& key, const std::optional<QString>& text, const QString& fallback) {
  const double standard = TextToFloat(fallback).value_or(0);
  const double value = text ? TextToFloat(*text).value_or(standard) : standard;
  if (key.check != TPostCheck::Clamp) return value;
  // Too large a value becomes the upper bound, but too small a one becomes `below`, not the lower
  // bound: for PLUNGE FEED PERCENTAGE 250 gives 200, while 0.5 gives 50 and not 1.
  return value > key.most ? key.most : value < key.least ? key.below : value;
}

// Falls back in two steps like NumberOf: the source's text, then the default, then 0. A LINE
// NUMBER STEP that cannot be read therefore becomes 10 with no refusal, whereas a readable 0 is
// kept and left to the range check.
int IntegerOf(const std::optional<QString>& text, const QString& fallback) {
  const int value = TextToInteger(fallback).value_or(0);
  return text ? TextToInteger(*text).value_or(value) : value;
}

// Gives the slot of one axis, growing the vector to the axis count first. `axis` must be from 0 to
// numAxes - 1, as the index is not checked.
template <class T>
T& Element(std::vector<T>& values, int axis, int numAxes) {
  // Resizing to the same count again keeps the elements, so the values of axes read earlier
  // survive. This is also why the two AXIS format rows can fill one vector between them.
  values.resize(static_cast<std::size_t>(numAxes));
  return values[static_cast<std::size_t>(axis)];
}

// False, with the refusal, when a value the key takes only as a number is none.
bool ReadKey(const TPostKey& key, const TPostDefinitionFile* file, const QString& fileName, TPostDefinition& d,
             QString& refusal) {
  // A section of lines is taken whole and has no per-key lookup or default. The built-in text is
  // split at its line breaks, so the built-in FOOTER becomes four lines.
  if (key.kind == K::Lines) {
    if (const auto* field = std::get_if<QStringList TPostDefinition::*>(&key.field))
      d.**field = file ? file->SectionLines(Latin(key.section))
                       : (key.builtIn ? Latin(key.builtIn).split(u'\n') : QStringList());
    return true;
  }
  // For a per-axis key the loop runs to `d.numAxes`, which the caller has already checked; axes
  // that a file names beyond that count are not read.
  for (const int axis : AxesOf(key, d.numAxes)) {
    const QString name = NameOf(key, axis);
    const std::optional<QString> text = SourceText(key, name, file);
    // A scale that cannot be read is refused, because falling back to 1 would write a program of a
    // different size or direction without notice. Blank text is let through and handled by
    // NumberOf.
    if (key.numbersOnly && text && !text->trimmed().isEmpty() && !TextToFloat(*text)) {
      refusal =
          SubstituteArguments(MainMessage(TMainMessage::PostScaleNotANumber), {fileName, name, ControlsShown(*text)});
      return false;
    }
    // Worked out for each axis in turn, since a default can depend on the axis (X, Y, Z for the
    // letters) and on what `d` holds so far.
    const QString fallback = DefaultText(key, d, axis);
    const QString value = text.value_or(fallback);
    // The member's type chooses the conversion, not the row's `kind`, so a new row needs a field
    // whose type suits its text. A type without a branch stores nothing; COMMENT relies on this,
    // its field being std::monostate.
    std::visit(
        [&](auto field) {
          using F = decltype(field);
          if constexpr (std::is_same_v<F, int TPostDefinition::*>) d.*field = IntegerOf(text, fallback);
          else if constexpr (std::is_same_v<F, bool TPostDefinition::*>) d.*field = text && IsTrueText(*text);
          else if constexpr (std::is_same_v<F, TAxisValue TPostDefinition::*>) d.*field = NumberOf(key, text, fallback);
          else if constexpr (std::is_same_v<F, QString TPostDefinition::*>) d.*field = value;
          else if constexpr (std::is_same_v<F, TPostFormat TPostDefinition::*>) d.*field = TPostFormat(value);
          else if constexpr (std::is_same_v<F, std::vector<QString> TPostDefinition::*>)
            Element(d.*field, axis, d.numAxes) = value;
          else if constexpr (std::is_same_v<F, std::vector<TAxisValue> TPostDefinition::*>)
            Element(d.*field, axis, d.numAxes) = NumberOf(key, text, fallback);
          else if constexpr (std::is_same_v<F, std::vector<TPostFormat> TPostDefinition::*>)
            Element(d.*field, axis, d.numAxes) = TPostFormat(value);
        },
        key.field);
  }
  return true;
}

// The number a key holds for `axis`, for the range checks.
double NumberAt(const TPostKey& key, const TPostDefinition& d, int axis) {
  // The variant holds one alternative, so at most one of these tests succeeds. The scalar cases
  // ignore `axis`; the vector case needs a real axis, not -1.
  if (const auto* f = std::get_if<int TPostDefinition::*>(&key.field)) return d.**f;
  if (const auto* f = std::get_if<TAxisValue TPostDefinition::*>(&key.field)) return static_cast<double>(d.**f);
  if (const auto* f = std::get_if<std::vector<TAxisValue> TPostDefinition::*>(&key.field))
    return static_cast<double>((d.**f)[static_cast<std::size_t>(axis)]);
  // Reached only for fields that hold no number. A row with a Range or Magnitude check must have a
  // numeric field, or this 0 would be judged in place of its value.
  return 0;
}

// Judges the stored values and not the source text, so defaults and built-in values go through the
// same checks. On failure `refusal` holds the message for the first axis that fails.
bool CheckKey(const TPostKey& key, const TPostDefinition& d, const QString& fileName, QString& refusal) {
  // A value that is not in use cannot make a definition fail: a LINE NUMBER STEP of 0 is refused
  // with LINE NUMBERS on and ignored with it off.
  if (key.when && !(d.*key.when)) return true;
  for (const int axis : AxesOf(key, d.numAxes)) {
    const QString name = NameOf(key, axis);
    // Inside the cases, `continue` means that this axis passes and goes on to the next one.
    // Leaving the function with true there would skip the remaining axes.
    switch (key.check) {
      case TPostCheck::None:
      case TPostCheck::Clamp:
      case TPostCheck::Expands:
      case TPostCheck::WritesMove:
      // These kinds are not judged here: Clamp has already been applied by NumberOf, and the other
      // three concern what a template produces, which its text alone does not show.
      case TPostCheck::StartsSpindle: return true;
      case TPostCheck::Range: {
        const double value = NumberAt(key, d, axis);
        // The test asks for a value inside the bounds, not for one outside them, so a NaN, which
        // fails every comparison, is refused as well.
        if (value >= key.least && value <= key.most) continue;
        refusal = PostKeyRefusal(key, fileName, name, FloatToText(value));
        return false;
      }
      case TPostCheck::Magnitude: {
        const double value = NumberAt(key, d, axis);
        // The sign is left out so that an axis can be turned round: -1 has the magnitude 1 and
        // passes, while 0 and -20000 are refused. The spindle and feed scales use Range with the
        // same bounds, which refuses negative values.
        if (std::fabs(value) >= key.least && std::fabs(value) <= key.most) continue;
        refusal = PostKeyRefusal(key, fileName, name, FloatToText(value));
        return false;
      }
      case TPostCheck::Writes: {
        // std::get throws when the field is of another type, so a row with the Writes check must
        // hold a single format if it has no axes and a vector of formats if it has.
        const TPostFormat& format = axis < 0 ? d.*std::get<TPostFormat TPostDefinition::*>(key.field)
                                             : (d.*std::get<std::vector<TPostFormat> TPostDefinition::*>(key.field))
                                                   [static_cast<std::size_t>(axis)];
        // Decides which sort of argument the format will be given, as that is what it must suit.
        // "%1.3f" has no D and is tested with a decimal; "%1.3fD" has one, is tested with a whole
        // number, and is refused because its conversion is fixed point.
        const bool whole = key.writes == TPostWrites::Whole ||
                           (key.writes == TPostWrites::WholeWithLetterD && format.HasLetterD());
        if (!format.Suits(whole)) {
          refusal = SubstituteArguments(
              MainMessage(whole ? TMainMessage::PostFormatNotWhole : TMainMessage::PostFormatNotDecimal),
              {fileName, name, format.Text()});
          return false;
        }
        // Tested after Suits, so a format that cannot be parsed is reported as such and not as too
        // wide. The limit is the row's `most`, which all format rows set to kPostWidestField.
        if (format.WidestField() <= key.most) continue;
        refusal = PostKeyRefusal(key, fileName, name, format.Text());
        return false;
      }
      case TPostCheck::FileKind: {
        // Joined to the project's name after a dot: a NUL would end the name early, at the project or the
        // model, a separator would lead it into another folder, and a kind the program keeps could be replaced.
        const QString& extension = d.*std::get<QString TPostDefinition::*>(key.field);
        // This comes first because the refusal below quotes the extension as it stands; once past
        // this test it holds no control characters.
        if (std::any_of(extension.begin(), extension.end(),
                        [](QChar c) { return IsControlCharacter(c) || c == u'/' || c == u'\\'; })) {
          refusal = SubstituteArguments(MainMessage(TMainMessage::PostExtensionNotAName),
                                        {fileName, name, ControlsShown(extension)});
          return false;
        }
        // The kind a file of this name is taken for: what follows its last dot.
        if (!PostReadKinds().contains(extension.section(u'.', -1).trimmed(), Qt::CaseInsensitive)) continue;
        // The whole list of kinds goes in as the detail argument, so the message can tell the user
        // which types are taken. Only the part after the last dot is compared: "part.STL" is
        // refused for its "STL", while "fnc" passes.
        refusal = PostKeyRefusal(key, fileName, name, extension, PostReadKinds().join(u", "));
        return false;
      }
    }
  }
  return true;
}

// The texts a key writes as they stand, one per axis for a per-axis key; templates are judged expanded, by
// the post-processor.
QStringList WrittenTexts(const TPostKey& key, const TPostDefinition& d) {
  // A field has one type, so one of these tests at most adds texts. For a vector the position in
  // the list equals the axis, which CheckWrittenText relies on.
  QStringList texts;
  if (const auto* f = std::get_if<QString TPostDefinition::*>(&key.field)) texts << d.**f;
  if (const auto* f = std::get_if<std::vector<QString> TPostDefinition::*>(&key.field))
    for (const QString& text : d.**f) texts << text;
  if (const auto* f = std::get_if<TPostFormat TPostDefinition::*>(&key.field)) texts << (d.**f).Text();
  if (const auto* f = std::get_if<std::vector<TPostFormat> TPostDefinition::*>(&key.field))
    for (const TPostFormat& format : d.**f) texts << format.Text();
  return texts;
}

// Refuses control characters in texts that go into the program unexpanded, such as letters, codes
// and formats. It writes to `refusal` even when the text passes, leaving it empty.
bool CheckWrittenText(const TPostKey& key, const TPostDefinition& d, const QString& fileName, QString& refusal) {
  // Templates and line sections are left out because a placeholder such as "{9}" looks harmless
  // here and becomes a control character only when it is expanded.
  if (!PostKeyWritesIntoProgram(key) || key.kind == K::Template || key.kind == K::Lines) return true;
  const QStringList texts = WrittenTexts(key, d);
  for (const int axis : AxesOf(key, d.numAxes)) {
    const qsizetype at = std::max(axis, 0);  // a per-axis key's texts are its axes' values, in axis order
    if (at >= texts.size()) continue;
    // The text serves as both the value quoted and the text searched, since these keys are written
    // exactly as they are given.
    refusal = PostControlRefusal(key, fileName, NameOf(key, axis), texts[at], texts[at]);
    if (!refusal.isEmpty()) return false;
  }
  return true;
}

// A row's own message wins over the one for its check; Count marks a row without one. So a feed
// scale of -1 is reported as not positive and not merely as outside a range.
TMainMessage RefusalOf(const TPostKey& key) {
  if (key.refusal != TMainMessage::Count) return key.refusal;
  switch (key.check) {
    case TPostCheck::Range:
      // A key without an upper bound needs a message that names only the lower one, as
      // PostKeyRefusal leaves the text of an infinite bound empty.
      return std::isinf(key.most) ? TMainMessage::PostKeyBelowLeast : TMainMessage::PostKeyOutsideRange;
    case TPostCheck::Magnitude: return TMainMessage::PostScaleOutsideRange;
    case TPostCheck::Writes: return TMainMessage::PostFormatTooWide;
    case TPostCheck::FileKind: return TMainMessage::PostExtensionReadKind;
    // CheckKey does not raise this message or the two after it; they are here for callers of
    // PostKeyRefusal that have judged the expanded template.
    case TPostCheck::Expands: return TMainMessage::PostSeparatorNotWritten;
    case TPostCheck::WritesMove: return TMainMessage::PostMoveNotWritten;
    case TPostCheck::StartsSpindle: return TMainMessage::PostSpindleNotStarted;
    default: return TMainMessage::Count;
  }
}

}  // namespace

// Counts on from X and wraps after Z: axes 0, 1, 2 give X, Y, Z, and axis 3 gives (23 + 3) % 26 =
// 0, which is A. The axis must not be negative.
QString DefaultAxisLetter(int axis) { return QString(QChar(u'A' + (23 + axis) % 26)); }
// The same scheme starting from I: axes 0, 1, 2 give I, J, K, the usual centre words for X, Y and
// Z.
QString DefaultCentreLetter(int axis) { return QString(QChar(u'A' + (8 + axis) % 26)); }

// The span refers to the constant table itself, so it and pointers to its rows stay valid for the
// whole run of the program.
std::span<const TPostKey> PostKeys() { return kKeys; }

// Gives each section once, in the order of its first row, so that moving rows between sections
// also changes the order seen by callers.
QStringList PostSections() {
  QStringList sections;
  for (const TPostKey& key : kKeys)
    if (!sections.contains(Latin(key.section))) sections << Latin(key.section);
  return sections;
}

// Finds the row for a name as it stands in a file, ignoring case, and returns null for an unknown
// one. A per-axis key is recognised by its stem and number: "axis2" under FORMAT STRINGS fails the
// row for axis 0 and matches the next one. The number is not held against the definition's axis
// count, so "SAFE40" is found as well.
const TPostKey* FindPostKey(const QString& section, const QString& name) {
  for (const TPostKey& key : kKeys) {
    if (section.compare(Latin(key.section), Qt::CaseInsensitive) != 0) continue;
    // A key without axes must match in full. The line sections have an empty key, so they are
    // found with an empty name.
    if (key.axes == TPostKeyAxes::None) {
      if (name.compare(Latin(key.key), Qt::CaseInsensitive) == 0) return &key;
      continue;
    }
    const QString stem = Latin(key.key);
    if (!name.startsWith(stem, Qt::CaseInsensitive)) continue;
    bool digits = false;
    const int axis = name.mid(stem.size()).toInt(&digits);
    // The bare stem is no key of its own: "AXIS" without a number finds nothing, and neither does
    // a longer name that merely starts with the stem, such as "SAFE HEIGHT".
    if (!digits || name.size() == stem.size()) continue;
    if ((key.axes == TPostKeyAxes::First && axis == 0) || (key.axes == TPostKeyAxes::AfterFirst && axis >= 1) ||
        (key.axes == TPostKeyAxes::All && axis >= 0))
      return &key;
  }
  return nullptr;
}

// These are the extensions a post-processor may not use for its programs. They are kept in lower
// case, and CheckKey compares without regard to case; a new file type the program reads has to be
// added here to be protected.
const QStringList& PostReadKinds() {
  // Projects, plans, models and the CAD files the kernel loads, pictures, archives, macros, tool libraries and
  // catalogues, definitions, settings, window positions, crash reports and libraries.
  static const QStringList kinds = {
      QStringLiteral("mkj"), QStringLiteral("mk3"),  QStringLiteral("mrp"),   QStringLiteral("stl"),
      QStringLiteral("3ds"), QStringLiteral("igs"),  QStringLiteral("iges"),  QStringLiteral("vda"),
      QStringLiteral("exp"), QStringLiteral("model"), QStringLiteral("mod"),  QStringLiteral("dlv"),
      QStringLiteral("cat"), QStringLiteral("catpart"), QStringLiteral("x_t"), QStringLiteral("x_b"),
      QStringLiteral("hsf"), QStringLiteral("hmf"),  QStringLiteral("bmp"),   QStringLiteral("png"),
      QStringLiteral("jpg"), QStringLiteral("jpeg"), QStringLiteral("kra"),   QStringLiteral("pwa"),
      QStringLiteral("mco"), QStringLiteral("mof"),  QStringLiteral("db"),    QStringLiteral("ppl"),
      QStringLiteral("ini"), QStringLiteral("fps"),  QStringLiteral("rpt"),   QStringLiteral("so")};
  return kinds;
}

bool ReadPostDefinition(const TPostDefinitionFile* file, const QString& fileName, TPostDefinition& definition,
                        QString& refusal) {
  // Starting from a fresh definition keeps values of an earlier read from showing through. After a
  // refusal `definition` may be partly filled, so callers should use it only when the result is
  // true.
  definition = TPostDefinition();
  // The axis count is checked before the per-axis keys are read for that many axes.
  for (const TPostKey& key : kKeys) {
    if (!ReadKey(key, file, fileName, definition, refusal)) return false;
    // Element sizes its vectors by this count, converted to an unsigned size: a count of -1 would
    // become an enormous one if it were not refused first.
    if (key.kind == K::AxisCount && !CheckKey(key, definition, fileName, refusal)) return false;
  }
  // The checks wait until all keys are read, so a condition such as `when` sees its final value
  // wherever its row stands. When several keys are wrong, the first in table order is reported.
  for (const TPostKey& key : kKeys) {
    if (key.kind != K::AxisCount && !CheckKey(key, definition, fileName, refusal)) return false;
    // Runs after the key's own check, so a format that is both malformed and holds a control
    // character is reported for its form.
    if (!CheckWrittenText(key, definition, fileName, refusal)) return false;
  }
  return true;
}

// Tells which keys can put their own text into a program. Numbers, flags and counts cannot, as
// they reach it only as formatted values or as choices between lines.
bool PostKeyWritesIntoProgram(const TPostKey& key) {
  // The label only names the definition in the list; the file extension names the program's file, and its own
  // check refuses control characters there.
  switch (key.kind) {
    case K::Text:
    case K::TrimmedText: return key.check != TPostCheck::FileKind;
    case K::Format:
    case K::Template:
    case K::Lines: return true;
    default: return false;
  }
}

// Formats carry their section because the bare name is ambiguous: "FORMAT STRINGS AXIS0" is told
// apart from the scale AXIS0. Line sections have no key name, so HEADER becomes "HEADER line".
QString PostKeyTitle(const TPostKey& key, const QString& name) {
  if (key.kind == K::Lines) return Latin(key.section) + QStringLiteral(" line");
  if (key.kind == K::Format) return Latin(key.section) + u' ' + name;
  return name;
}

// An empty result means that `written` holds no control character. The search runs over `written`
// while the message quotes `value`, so for a template the user sees the text from the definition
// and not its expansion.
QString PostControlRefusal(const TPostKey& key, const QString& fileName, const QString& name, const QString& value,
                           const QString& written) {
  const auto found = std::find_if(written.begin(), written.end(), IsControlCharacter);
  if (found == written.end()) return {};
  // Arguments 4 and 5, the bounds in PostKeyRefusal, are left empty here so that the detail is %6
  // in both functions' messages. The character goes through ControlsShown because it could not be
  // read in a message as it is.
  return SubstituteArguments(MainMessage(TMainMessage::PostKeyWritesControl),
                             {fileName, PostKeyTitle(key, name), ControlsShown(value), {}, {},
                              ControlsShown(QString(*found))});
}

// Fixes the argument order of the key messages: %1 file, %2 key, %3 value, %4 and %5 the bounds,
// %6 the detail. Any text in the message table has to number its places accordingly.
QString PostKeyRefusal(const TPostKey& key, const QString& fileName, const QString& name, const QString& value,
                       const QString& detail) {
  const auto bound = [](double b) { return std::isfinite(b) ? FloatToText(b) : QString(); };
  return SubstituteArguments(MainMessage(RefusalOf(key)),
                             {fileName, name, value, bound(key.least), bound(key.most), detail});
}

// Replaces %1 to %9 in a single pass and does not look again at what it has inserted. This matters
// because arguments are often formats: a value "%1.3f" put in for %3 stays as it is, whereas
// chained calls of QString::arg would take its "%1" for a place to fill.
QString SubstituteArguments(const QString& text, const QStringList& args) {
  QString out;
  out.reserve(text.size() + 64);
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    // One digit is read, so "%12" is argument 1 followed by a "2". "%0" and a percent sign at the
    // end of the text are copied unchanged.
    if (c == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'9') {
      const qsizetype n = text[i + 1].unicode() - u'1';
      // A place without an argument stays visible in the text: with six arguments "%7" is written
      // as "%7".
      if (n < args.size()) {
        out += args[n];
        ++i;
        continue;
      }
    }
    out += c;
  }
  return out;
}
