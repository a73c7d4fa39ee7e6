// The checks of what a definition's templates write, made when it is read, on a sample job through the
// post-processor's own expansion: every move template writes its move, the tool change starts the spindle at the
// plan's speed before the first cut, and no template puts a control character into the program. A line that
// comes out empty is not written, so a template that loses its move would lose it in every program in silence.
#include <QRegularExpression>

#include <algorithm>
#include <array>
#include <utility>

#include "base/ControlsShown.h"
#include "base/MainMessages.h"
#include "nc/PostProcessor.h"

namespace {

// Sample values, unlike any text a template holds.
constexpr TAxisValue kSampleSpeed = 12345;
constexpr TAxisValue kSampleFeed = 678;
constexpr int kSampleTool = 1;
constexpr float kSampleX = 12.5f, kSampleY = 34.25f, kSampleZ = -5.75f;

QString WithoutComments(QString line) {
  static const QRegularExpression comment(QStringLiteral("\\([^)]*\\)?|;.*$"));
  return line.remove(comment);
}

// Whether the lines leave the spindle turning: their last spindle word outside comments is M3 or M4, not M5.
bool LeavesSpindleTurning(const QStringList& lines) {
  static const QRegularExpression word(QStringLiteral("(?<![A-Z])M0*([345])(?![0-9.])"),
                                       QRegularExpression::CaseInsensitiveOption);
  int last = 0;
  for (const QString& line : lines) {
    const QString words = WithoutComments(line);
    for (auto match = word.globalMatch(words); match.hasNext();) last = match.next().captured(1).toInt();
  }
  return last == 3 || last == 4;
}

// Whether the line writes the motion word G`code` (G1 or G01, ...; G0 to G3) outside comments.
bool WritesMotionWord(const QString& line, int code) {
  static const std::array<QRegularExpression, 4> words = [] {
    std::array<QRegularExpression, 4> made;
    for (std::size_t c = 0; c < made.size(); ++c)
      made[c] = QRegularExpression(QStringLiteral("(?<![A-Z])G0*%1(?![0-9.])").arg(c),
                                   QRegularExpression::CaseInsensitiveOption);
    return made;
  }();
  return WithoutComments(line).contains(words.at(static_cast<std::size_t>(code)));
}

}  // namespace

bool TPostProc::CheckWhatItWrites(QString& refusal) {
  // The file and application names are the job's, not the definition's: the samples stand in for them.
  const QString source = std::exchange(sourceFile_, QStringLiteral("part.stl"));
  const QString application = std::exchange(appName_, QStringLiteral("Millrook PRO"));
  const TAxisValue feed = std::exchange(feed_, kSampleFeed);
  currentTool_ = kSampleTool;
  speed_ = kSampleSpeed;
  bool passed = true;
  for (const TPostKey& key : PostKeys()) {
    if (key.kind == TPostKeyKind::Template) passed = CheckTemplate(key, refusal);
    else if (key.kind == TPostKeyKind::Lines) passed = CheckLines(key, refusal);
    if (!passed) break;
  }
  sourceFile_ = source;
  appName_ = application;
  feed_ = feed;
  return passed;
}

bool TPostProc::CheckTemplate(const TPostKey& key, QString& refusal) {
  const auto* field = std::get_if<QString TPostDefinition::*>(&key.field);
  if (!field || (key.unless && def_.*key.unless)) return true;
  const QString& text = def_.**field;
  const QString name = QString::fromLatin1(key.key);
  const bool move = key.check == TPostCheck::WritesMove;
  const bool arc = move && QLatin1StringView(key.section) == QLatin1StringView("ARC MOVES");
  TMoveWords words;
  QString written;
  try {
    // Every axis unknown, as after a tool change, so that the move writes all it moves.
    std::fill(lastPositions_.begin(), lastPositions_.end(), kUnknownPosition);
    if (arc) {
      const float start[3] = {kSampleX, kSampleY, kSampleZ}, end[3] = {kSampleX + 20, kSampleY, kSampleZ},
                  centre[3] = {kSampleX + 10, kSampleY, kSampleZ};
      words = ArcWords(0, 1, start, end, centre);
    } else if (move) {
      words.position = PositionWords(TAxisSet::XYZ(), AxisPositionsXYZ(kSampleX, kSampleY, kSampleZ));
    }
    written = key.check == TPostCheck::Expands ? axisSeparator_ : ExpandLine(text, words);
  } catch (const TPostFormatError&) {
    // A value its formats cannot write fails the program as it is written, naming the format.
    return true;
  }
  refusal = PostControlRefusal(key, postFile_, name, text, written);
  if (!refusal.isEmpty()) return false;
  if (!move) return true;
  QString lost;
  if (!written.contains(words.position)) lost = QStringLiteral("position ({POSITION})");
  else if (arc && !written.contains(words.centre)) lost = QStringLiteral("centre or radius ({CENTREPOSITION})");
  if (!lost.isEmpty()) {
    refusal = PostKeyRefusal(key, postFile_, name, ControlsShown(text), lost);
    return false;
  }
  // The move before this one left its own motion in force, or no feed: a cut would run at rapid or at none.
  if (key.motion >= 0 && !WritesMotionWord(written, key.motion)) {
    lost = QStringLiteral("the motion word G%1").arg(key.motion);
  } else if (key.carriesFeed &&
             !(WritesPlaceholder(text, &TPostProc::FeedRateValue) && written.contains(FormatFeed(feed_)))) {
    lost = QStringLiteral("the feed ({FEEDRATE})");
  }
  if (lost.isEmpty()) return true;
  refusal = SubstituteArguments(MainMessage(TMainMessage::PostMoveModeNotWritten),
                                {postFile_, name, ControlsShown(text), {}, {}, lost});
  return false;
}

bool TPostProc::CheckLines(const TPostKey& key, QString& refusal) {
  const auto* field = std::get_if<QStringList TPostDefinition::*>(&key.field);
  if (!field) return true;
  const QStringList& lines = def_.**field;
  const bool startsSpindle = key.check == TPostCheck::StartsSpindle;
  if (startsSpindle) {
    // As the first tool change, before any move: the spindle is started and given the plan's speed.
    whichAxes_ = TAxisSet();
    std::fill(lastPositions_.begin(), lastPositions_.end(), kUnknownPosition);
  } else {
    // As after a move, where every placeholder has a value: the most each line can write.
    whichAxes_ = TAxisSet::XYZ();
  }
  const QString speed = def_.spindleFormat.Float(speed_ * def_.spindleScale);
  QStringList written;
  bool speedWritten = false;
  for (const QString& line : lines) {
    QString expanded;
    try {
      expanded = ExpandLine(line);
    } catch (const TPostFormatError&) {
      continue;
    }
    refusal = PostControlRefusal(key, postFile_, {}, line, expanded);
    if (!refusal.isEmpty()) return false;
    if (expanded.isEmpty()) continue;
    written << expanded;
    if (WritesPlaceholder(line, &TPostProc::SpindleSpeedValue) && expanded.contains(speed)) speedWritten = true;
  }
  if (!startsSpindle || (speedWritten && LeavesSpindleTurning(written))) return true;
  refusal = PostKeyRefusal(key, postFile_, QString::fromLatin1(key.section), {});
  return false;
}
