#pragma once
// The placeholders of a post-processor definition's templates ("{POSITION}", "{SAFE2}", ...), each listed once:
// how its name is matched, what it writes and in which unit. A name is upper-cased and tried against the rows in
// order; the first that matches and has a value gives it: the row names the post-processor's function that gives
// it. The reference page docs/post-definitions.md is made from the rows.

#include <QString>

#include <optional>
#include <span>

class TPostProc;

// The words of the move a template line writes: its axis words and, for an arc, its centre or radius words.
// The header, footer, tool change and comment lines write no move.
struct TPostMoveWords {
  QString position, centre;
};

// The value of a placeholder for its upper-cased `name` and the move being written; nothing (rather than an
// empty value) sends the name on to the rows after its own.
using TPlaceholderValue = std::optional<QString> (TPostProc::*)(const QString& name, const TPostMoveWords& move);

enum class TPlaceholderMatch {
  Equals,
  Contains,
  BeginsWith,
  Any,
};

struct TPostPlaceholder {
  const char* name;  // as the reference shows it: n stands for an axis number
  const char* match;  // the upper-cased name's test: equal to, containing or beginning with it
  TPlaceholderMatch how;
  TPlaceholderValue value;
  const char* meaning;
  const char* unit;
};

std::span<const TPostPlaceholder> PostPlaceholders();

// Whether `upperName` (a placeholder's name, upper-cased) is one of the row's names.
bool PlaceholderMatches(const TPostPlaceholder& row, const QString& upperName);

// Whether a template line writes the placeholder whose value `value` gives: one of its names is first matched by
// that placeholder's row.
bool WritesPlaceholder(const QString& lineTemplate, TPlaceholderValue value);
