#pragma once
// The placeholders of a post-processor definition's templates ("{POSITION}", "{SAFE2}", ...), each listed once:
// how its name is matched, what it writes and in which unit. A name is upper-cased and tried against the rows in
// order; the first that matches and has a value gives it. The post-processor gives the values, the reference
// page docs/post-definitions.md the rows.

#include <QString>

#include <span>

enum class TPlaceholderId {
  LineNumber,
  Position,
  CentrePosition,
  Tool,
  SpindleSpeed,
  FeedRate,
  Billet,
  Safe,
  FirstAxisLetter,
  Shift,
  Date,
  Time,
  Application,
  SourceFile,
  UnitsCode,
  ToolDiameter,
  Character,
};

enum class TPlaceholderMatch {
  Equals,
  Contains,
  BeginsWith,
  Any,
};

struct TPostPlaceholder {
  TPlaceholderId id;
  const char* name;  // as the reference shows it: n stands for an axis number
  const char* match;  // the upper-cased name's test: equal to, containing or beginning with it
  TPlaceholderMatch how;
  const char* meaning;
  const char* unit;
};

std::span<const TPostPlaceholder> PostPlaceholders();

// Whether `upperName` (a placeholder's name, upper-cased) is one of the row's names.
bool PlaceholderMatches(const TPostPlaceholder& row, const QString& upperName);

// Whether a template line writes the placeholder `id`: one of its names is first matched by that row.
bool WritesPlaceholder(const QString& lineTemplate, TPlaceholderId id);
