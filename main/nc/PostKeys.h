#pragma once
// The keys of a post-processor definition (".ppl"), each listed once: its section and name, its kind, the value
// a file that leaves it out gets, the built-in definition's value where that is another, the range its value
// must lie in with the check that refuses it or the clamp that brings it in, what it means to a user, and the
// field of TPostDefinition it fills. Reading a file, the built-in definition, the checks made when a definition
// is loaded and the reference page docs/post-definitions.md are all made from this one table.

#include <QString>
#include <QStringList>

#include <limits>
#include <optional>
#include <span>
#include <variant>
#include <vector>

#include "base/MainMessages.h"
#include "nc/PostFormat.h"
#include "nc/PostTypes.h"

class TPostDefinitionFile;

// The values of one definition, as its keys give them; the per-axis lists hold one value per axis.
struct TPostDefinition {
  int numAxes = 3;
  bool modalPositions = false;
  QString axisSeparator;  // the template as written; the post-processor keeps its expansion
  std::vector<QString> axisLetters;
  std::vector<TAxisValue> safe;

  bool inchMode = false;
  QString fileExtension;
  QString inchCode, metricCode;
  bool lineNumbers = false;
  bool addComments = false;
  int lineNumberStart = 10, lineNumberStep = 10;
  QString lineNumberChar, commentChar;

  TPostFormat toolFormat;
  std::vector<TPostFormat> axisFormats;
  TPostFormat spindleFormat, feedFormat, lineNumberFormat;

  std::vector<TAxisValue> axisScales;
  TAxisValue spindleScale = 1, feedScale = 1;

  QString rapid, initialFeed, initialFeedNoFeed, feed;
  TAxisValue plungePercent = 50;

  std::vector<QString> centreLetters;
  bool expandArcs = false;
  TAxisValue arcStepSize = 0.2;
  bool planeSwitching = false;
  QString plane01Code, plane02Code, plane12Code;
  bool outputCentre = false, absoluteCentre = false;
  QString radiusLetter;
  QString cwMove, ccwMove, initialCwMove, initialCwMoveNoFeed, initialCcwMove, initialCcwMoveNoFeed;
  TAxisValue minArcRadius = 0.1;
  bool singleQuadrantArcs = false;

  QStringList header, footer, toolChange;
};

enum class TPostKeyKind {
  AxisCount,    // a whole number that sizes the per-axis keys
  Integer,      // a whole number; a value that is not one takes the default
  Number,       // a decimal number with '.'; a value that is not one takes the default
  Flag,         // true for TRUE, T, 1, Y or YES in any case; anything else, or no key, is false
  Text,         // the value as written, blanks at its end kept
  TrimmedText,  // the value without the blanks around it
  Format,       // a number format (nc/PostFormat.h)
  Template,     // a line with placeholders
  Lines,        // every line of the section is one template line
  Label,        // read only for the definition's name in the list
};

// Which axes a per-axis key is written for: KEY0, KEY1, ... up to NUMBER OF AXES - 1.
enum class TPostKeyAxes { None, All, First, AfterFirst };

// Where the value of a key a file leaves out comes from, beside its default text.
enum class TPostFallback {
  Text,          // the default text (none: empty)
  AxisLetter,    // X, Y, Z, A, B, ...
  CentreLetter,  // I, J, K, L, ...
  FirstAxis,     // the key's value for axis 0
  EarlierKey,    // the value of the key `fallbackKey` of the same section, read before it
};

enum class TPostCheck {
  None,
  Range,      // least .. most (either may be open); only while `when` is on, when given
  Magnitude,  // least .. most or their negatives
  Clamp,      // above most becomes most, below least becomes `below`
  Writes,     // the format writes what the key is used for, in at most kPostWidestField characters
  FileKind,   // no control character or path separator, and no kind of file the program reads or keeps
  Expands,    // the template expands with the definition's own formats
  WritesMove,     // the move template, expanded for a move, writes the move's words
  StartsSpindle,  // the tool change lines, written for the first tool, start the spindle at the plan's speed
};

// What a format key is used to write.
enum class TPostWrites { Nothing, Whole, Decimal, WholeWithLetterD };

using TPostField = std::variant<std::monostate, int TPostDefinition::*, bool TPostDefinition::*,
                                TAxisValue TPostDefinition::*, QString TPostDefinition::*,
                                TPostFormat TPostDefinition::*, QStringList TPostDefinition::*,
                                std::vector<QString> TPostDefinition::*, std::vector<TAxisValue> TPostDefinition::*,
                                std::vector<TPostFormat> TPostDefinition::*>;

struct TPostKey {
  const char* section;
  const char* key;  // per-axis keys: the name before the axis number; template sections: empty
  TPostKeyKind kind;
  TPostField field;
  TPostKeyAxes axes = TPostKeyAxes::None;
  const char* fileDefault = nullptr;
  TPostFallback fallback = TPostFallback::Text;
  const char* fallbackKey = nullptr;
  bool emptyIsMissing = false;  // an empty value counts as no value
  bool numbersOnly = false;     // a value that is no finite number refuses the definition, rather than taking
                                // the default in silence
  const char* builtIn = nullptr;  // the built-in definition's value; none: the file default
  TPostCheck check = TPostCheck::None;
  double least = -std::numeric_limits<double>::infinity();
  double most = std::numeric_limits<double>::infinity();
  double below = 0;
  bool TPostDefinition::* when = nullptr;
  bool TPostDefinition::* unless = nullptr;  // not checked while this flag is on (the key is then never used)
  TPostWrites writes = TPostWrites::Nothing;
  // A move template written after a move of another kind: the G code of its motion (0 rapid, 1 feed, 2 and 3
  // arcs), which it must write since the one in force is the move before's; -1: it follows a move of its kind.
  int motion = -1;
  bool carriesFeed = false;  // a move template written where no feed is in force: it must write the feed
  // The key's own refusal where its check's usual one does not say enough; Count: the check's own.
  TMainMessage refusal = TMainMessage::Count;
  const char* meaning = "";
};

inline constexpr int kPostWidestField = 24;

std::span<const TPostKey> PostKeys();
// The sections of a definition, in the table's order.
QStringList PostSections();
// The key named `name` (KEY0 for a per-axis key) of `section`, in any case; nullptr when there is none.
const TPostKey* FindPostKey(const QString& section, const QString& name);
// The kinds of file the program and its kernel read or keep, which FILE EXTENSION may not name.
const QStringList& PostReadKinds();

// The default letters of axis n: from "X" for the axes and from "I" for arc centres, wrapping from Z to A.
QString DefaultAxisLetter(int axis);
QString DefaultCentreLetter(int axis);

// Whether the key's value goes into the programs written through the definition, as it stands (texts and
// formats) or expanded (templates): no control character may then come of it.
bool PostKeyWritesIntoProgram(const TPostKey& key);
// How a refusal names the key: a format with its section, as "FORMAT STRINGS AXIS0"; a template line by its
// section, as "HEADER line".
QString PostKeyTitle(const TPostKey& key, const QString& name);
// A character no control reads as part of a word: C0 and C1 controls and DEL.
bool IsControlCharacter(QChar c);
// The refusal of a key whose value (`value`, as it stands in the definition) puts a control character into the
// program, as `written` shows; empty when `written` holds none.
QString PostControlRefusal(const TPostKey& key, const QString& fileName, const QString& name, const QString& value,
                           const QString& written);

// Reads a definition from `file`, or the built-in definition when `file` is null, and checks it (all but the
// checks of what its templates write, which need the post-processor). False, with the refusal's text, when a check refuses it.
bool ReadPostDefinition(const TPostDefinitionFile* file, const QString& fileName, TPostDefinition& definition,
                        QString& refusal);

// The refusal of `key` for the file `fileName`: its message with the key's name, the value as read and the
// check's bounds; `detail` is what the check found, where its message has room for it.
QString PostKeyRefusal(const TPostKey& key, const QString& fileName, const QString& name, const QString& value,
                       const QString& detail = {});

// `text` with %1 .. %9 replaced by `args` in one pass, so that an argument's own "%n" stays as it is.
QString SubstituteArguments(const QString& text, const QStringList& args);
