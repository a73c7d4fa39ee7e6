#pragma once
// The post-processor: lists the definition files (".ppl"), reads one of them (its keys: nc/PostKeys.h) or falls
// back to the built-in definition, and turns rapids, feeds and arcs into the lines of an NC program for that
// control, keeping the modal state of the program (last written axis values, feed word, last move template, arc
// plane, tool, line number). It has no window: a progress window or any other caller watches it through
// OnProgress.

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

#include "geometry/ArcInterpolator.h"
#include "nc/PostDefinitionFile.h"
#include "nc/PostFormat.h"
#include "nc/PostKeys.h"
#include "nc/PostPlaceholders.h"
#include "nc/PostTypes.h"

class TPostProc {
public:
  // Lists the definitions in `executableFolder` and in `commonPostsFolder` (the shared "Quarrow/Posts" folder)
  // and sets the built-in definition.
  TPostProc(const QString& executableFolder, const QString& commonPostsFolder);
  // The running program's folder and the common application-data posts folder.
  TPostProc();

  // Definition lists, built once; ScanMessage holds the error text when no definition was found.
  QStringList PostFilesList;
  QStringList PostNamesList;
  QString ScanMessage;
  // Why each definition found but not read (one too large) was not: a project naming it learns the reason.
  QStringList UnreadPosts;
  void ScanPostFiles();
  const QString& CommonPostsFolder() const { return commonPostsFolder_; }

  // Selecting a definition reads it afresh and starts a new program. True when a file was read; false when the
  // built-in definition is in use, because none was selected or found, or because the file was refused
  // (DefinitionError then says why and no program may be written through it).
  const QString& PostFile() const { return postFile_; }
  bool SetPostFile(const QString& path);
  bool SetPostFileIndex(int index);
  bool LoadPostDefinition();
  // Reads a definition already parsed, as LoadPostDefinition reads its file.
  bool LoadDefinition(const TPostDefinitionFile& ini);
  const QString& DefinitionError() const { return definitionError_; }

  // Job values.
  int NumAxes() const { return def_.numAxes; }
  TAxisValue Billet(int axis) const { return AxisValue(billet_, axis); }
  void SetBillet(int axis, TAxisValue value) { SetAxisValue(billet_, axis, value); }
  TAxisValue Shift(int axis) const { return AxisValue(shift_, axis); }
  void SetShift(int axis, TAxisValue value) { SetAxisValue(shift_, axis, value); }
  TAxisValue Safe(int axis) const { return AxisValue(def_.safe, axis); }
  void SetSafe(int axis, TAxisValue value) { SetAxisValue(def_.safe, axis, value); }
  int Tool() const { return currentTool_; }
  // Another tool writes the tool change; the same tool at a speed the control was not given writes the tool
  // change's lines that hold the spindle speed.
  void SetTool(int tool);
  TAxisValue Speed() const { return speed_; }
  void SetSpeed(TAxisValue speed) { speed_ = speed; }
  TAxisValue Feed() const { return feed_; }
  void SetFeed(TAxisValue feed);
  TAxisValue PlungePercent() const { return def_.plungePercent; }
  void SetPlungePercent(TAxisValue percent);
  const QString& AppName() const { return appName_; }
  void SetAppName(const QString& name) { appName_ = name; }
  const QString& SourceFile() const { return sourceFile_; }
  void SetSourceFile(const QString& file) { sourceFile_ = file; }
  const QString& FileExtension() const { return def_.fileExtension; }
  int UpdateEvery() const { return updateEvery_; }
  void SetUpdateEvery(int lines);
  bool InchMode() const { return def_.inchMode; }
  void SetInchMode(bool inch) { def_.inchMode = inch; }

  // Output; each appends to CNCProg. A format that does not suit its value throws TPostFormatError.
  QStringList CNCProg;
  void Header() { OutputTemplates(def_.header); }
  void Footer() { OutputTemplates(def_.footer); }
  void OutputToolChange() { OutputTemplates(def_.toolChange); }
  void AddComment(const QString& text);
  void AddDirectCode(const QString& text) { CNCProg.append(text); }
  // Positions holds one value per axis of the set in ascending axis order; a short list repeats its first value.
  void RapidMove(const TAxisSet& axes, const TAxisPositions& positions);
  void FeedMove(const TAxisSet& axes, const TAxisPositions& positions);
  // An arc from the current position; false (after the message) when the start is not known.
  bool ArcMove(const TAxisSet& axes, const TAxisPositions& endPos, const TAxisPositions& centrePos,
               const TAxisPositions& normal);

  // Progress: while ProgressShown, every UpdateEvery lines OnProgress gets the number of program lines.
  bool ProgressShown = false;
  std::function<void(int lines)> OnProgress;
  // Messages for the user (the arc error); without a handler they are dropped.
  std::function<void(const QString& text)> OnMessage;
  // The clock of the DATE and TIME placeholders.
  std::function<QDateTime()> Now = [] { return QDateTime::currentDateTime(); };

  static constexpr TAxisValue kUnknownPosition = 9e9L;

private:
  using TMoveWords = TPostMoveWords;
  // The placeholder table names the value functions below.
  friend std::span<const TPostPlaceholder> PostPlaceholders();

  void ResetOutput();
  void SetBuiltInDefinition();
  // Puts a definition read and checked in place and expands its separator; false (the refusal given) when the
  // separator cannot be written or the definition fails a check of what it writes.
  bool InstallDefinition(const TPostDefinition& definition, QString& refusal);
  // The checks of what the definition's templates write (nc/PostWriteChecks.cpp), made on sample moves once it
  // is in place; the output state is to be reset after them.
  bool CheckWhatItWrites(QString& refusal);
  bool CheckTemplate(const TPostKey& key, QString& refusal);
  bool CheckLines(const TPostKey& key, QString& refusal);
  QString ExpandLine(const QString& lineTemplate, const TMoveWords& move = {});
  // The values of the placeholders, each a TPlaceholderValue of its row of the placeholder table.
  std::optional<QString> LineNumberValue(const QString& name, const TMoveWords& move);
  std::optional<QString> PositionValue(const QString& name, const TMoveWords& move);
  std::optional<QString> CentrePositionValue(const QString& name, const TMoveWords& move);
  std::optional<QString> ToolValue(const QString& name, const TMoveWords& move);
  std::optional<QString> SpindleSpeedValue(const QString& name, const TMoveWords& move);
  std::optional<QString> FeedRateValue(const QString& name, const TMoveWords& move);
  std::optional<QString> BilletValue(const QString& name, const TMoveWords& move);
  std::optional<QString> SafeValue(const QString& name, const TMoveWords& move);
  std::optional<QString> FirstAxisLetterValue(const QString& name, const TMoveWords& move);
  std::optional<QString> ShiftValue(const QString& name, const TMoveWords& move);
  std::optional<QString> DateValue(const QString& name, const TMoveWords& move);
  std::optional<QString> TimeValue(const QString& name, const TMoveWords& move);
  std::optional<QString> ApplicationValue(const QString& name, const TMoveWords& move);
  std::optional<QString> SourceFileValue(const QString& name, const TMoveWords& move);
  std::optional<QString> UnitsCodeValue(const QString& name, const TMoveWords& move);
  std::optional<QString> ToolDiameterValue(const QString& name, const TMoveWords& move);
  std::optional<QString> CharacterValue(const QString& name, const TMoveWords& move);
  void OutputLine(QString line);
  void OutputTemplates(const QStringList& lines);
  void OutputArc(const TVector3f& start, const TVector3f& end, const TVector3f& centre, const TVector3f& normal);
  void OutputPlaneCode(int plane);
  QString PositionWords(const TAxisSet& axes, const TAxisPositions& positions);
  // The words of an arc in the plane of axes u and v, from its start s to its end e about its centre c.
  TMoveWords ArcWords(int u, int v, const float s[3], const float e[3], const float c[3]) const;
  void WriteMoveLine(const TMoveWords& move, const QString& next, const QString& first, const QString& firstNoFeed);
  void ChopSeparator(QString& text) const;
  void AppendAxisValue(QString& out, int axis, TAxisValue value) const;
  QString FormatAxisValue(int axis, TAxisValue value) const;
  QString FormatPlainAxisValue(int axis, TAxisValue value) const;
  QString FormatFeed(TAxisValue feed) const;
  int PlaceholderAxis(const QString& name) const;
  static TAxisValue AxisValue(const std::vector<TAxisValue>& values, int axis);
  static void SetAxisValue(std::vector<TAxisValue>& values, int axis, TAxisValue value);

  QString executableFolder_, commonPostsFolder_;
  QString postFile_;
  QString definitionError_;

  TPostDefinition def_;
  QString axisSeparator_;  // AXIS SEPERATOR expanded

  // Job.
  std::vector<TAxisValue> billet_, shift_;
  int currentTool_ = 0;
  TAxisValue speed_ = 0, feed_ = 0;
  std::optional<TAxisValue> speedWritten_;  // the speed of the last line that wrote one
  QStringList spindleLines_;                // the tool change's lines that write the speed
  QString appName_ = QStringLiteral("UNKNOWN");
  QString sourceFile_;
  int updateEvery_ = 1;

  // Output state.
  // 64 bits: a start near the int range must count on, never wrap to a negative N word.
  long long currentLineNumber_ = 10;
  std::vector<TAxisValue> lastPositions_;
  TAxisSet whichAxes_;
  bool feedRateBeenSet_ = false;
  const QString* lastMoveCode_ = nullptr;  // the template of the last feed or arc move: its kind
  int lastPlane_ = 0;
  int updateCounter_ = 1;
  TAffineVectorList arcPointList_;
};
