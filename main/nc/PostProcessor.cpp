/*
 * Finds the post-processor definitions in two folders, installs one, and turns tool changes,
 * moves, arcs and comments into lines of CNCProg. A chosen file is read, checked and installed in
 * def_; if that fails the built-in definition takes its place. The move methods build axis words,
 * expand a template with them through ExpandLine and hand the result to OutputLine. They share the
 * last known positions, the feed flag, the last kind of move and the last plane, which decide what
 * the next line may leave out. ResetOutput clears that state and sizes the per-axis lists, so it
 * must follow each change of def_.
 */
#include "nc/PostProcessor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/ControlsShown.h"
#include "base/GeneralUtils.h"
#include "base/NumberText.h"
#include "base/SpecialFolders.h"

namespace {

bool HoldsADefinitionSection(const TPostDefinitionFile& ini) {
  for (const QString& section : PostSections())
    if (ini.SectionExists(section)) return true;
  return false;
}

// The text a definition is listed under beside its file's name.
QString ListLabel(const TPostDefinitionFile& ini) {
  for (const TPostKey& key : PostKeys())
    if (key.kind == TPostKeyKind::Label)
      return ini.ReadString(QString::fromLatin1(key.section), QString::fromLatin1(key.key), {});
  return {};
}

// Values written through an integer format must round into 64 bits.
constexpr float kLargestRounded = 9.2e18f;

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

// applicationDirPath needs a QCoreApplication, so without one the folder comes from the link Linux
// keeps to the running program. The section call drops the last part of the path: "/opt/mill/prog"
// gives "/opt/mill".
QString RunningProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2);
}

QString TimeText(const QTime& time) {
  const QLocale locale = QLocale();
  // The long form without the zone name, as the system clock shows it.
  QString format = locale.timeFormat(QLocale::LongFormat);
  // In a Qt time format "t" stands for the time zone; the blank that stood beside it goes with the
  // trim below.
  format.remove(u't');
  return locale.toString(time, format.trimmed());
}

// Read once, on first use, and shared from then on. The null file pointer is what asks
// ReadPostDefinition for the built-in values.
const TPostDefinition& BuiltInDefinition() {
  static const TPostDefinition definition = [] {
    TPostDefinition built;
    QString refusal;
    ReadPostDefinition(nullptr, {}, built, refusal);
    return built;
  }();
  return definition;
}

}  // namespace

// Both folders are later joined to file names without adding a slash, so they must end in one.
// Loading here puts a definition in def_ and sizes the per-axis lists before any output method can
// run.
TPostProc::TPostProc(const QString& executableFolder, const QString& commonPostsFolder)
    : executableFolder_(CleanedPath(executableFolder, true)), commonPostsFolder_(CleanedPath(commonPostsFolder, true)) {
  ScanPostFiles();
  LoadPostDefinition();
}

TPostProc::TPostProc()
    : TPostProc(RunningProgramFolder(), GetSpecialFolderPath(kFolderCommonData) + QStringLiteral("/Quarrow/Posts/")) {}

// Rebuilds both lists from nothing. PostFilesList and PostNamesList run in step, so an index
// chosen among the names is the index SetPostFileIndex takes for the path.
void TPostProc::ScanPostFiles() {
  PostFilesList.clear();
  PostNamesList.clear();
  ScanMessage.clear();
  UnreadPosts.clear();
  // Each definition by the name it is listed under (the common folder's in capitals) and its real path, which
  // keeps the name's case on file systems that tell cases apart.
  struct Entry {
    QString name, path;
  };
  std::vector<Entry> entries;
  QStringList names;
  ListMatchingFileNames(&names, executableFolder_ + QStringLiteral("*.ppl"), false);
  for (const QString& name : names) entries.push_back({name, executableFolder_ + name});
  ListMatchingFileNames(&names, commonPostsFolder_ + QStringLiteral("*.ppl"), false);
  for (const QString& name : names) entries.push_back({name.toUpper(), commonPostsFolder_ + name});

  // Names compare by character code, so the common folder's capitals sort ahead of lower-case
  // names. The stable sort keeps the program folder's entry first where two names are equal.
  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  const int count = static_cast<int>(entries.size());
  const auto upperName = [&](int j) { return entries[static_cast<std::size_t>(j)].name.toUpper(); };
  // The maker's own definitions first, grouped so that its metric ones lead, then its inch and floating ones.
  for (int p = 0, j = 1; j < count; ++j)
    if (upperName(j).contains(u"QUARROW")) std::swap(entries[static_cast<std::size_t>(p++)], entries[static_cast<std::size_t>(j)]);
  // Each match is moved to the very front, so the word handled last ends up leading; that is why
  // "(METRIC)" stands at the end of this list. Changing the order of the words changes the order
  // of the groups.
  for (const char16_t* word : {u"FLOATING", u"INCH", u"(METRIC)"})
    for (int j = 1; j < count; ++j)
      if (upperName(j).contains(u"QUARROW") && upperName(j).contains(word))
        std::rotate(entries.begin(), entries.begin() + j, entries.begin() + j + 1);

  for (const Entry& entry : entries) {
    TPostDefinitionFile ini;
    // A definition that fails to load still gets its place in both lists; its failure text, if
    // there is one, is kept besides in UnreadPosts.
    if (!ini.Load(entry.path) && !ini.LoadFailure().isEmpty()) UnreadPosts << ini.LoadFailure();
    const QString comment = ListLabel(ini);
    QString name = entry.name;
    // Only the last extension goes: "Mill.v2.ppl" is listed as "Mill.v2".
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (!comment.isEmpty()) name += QStringLiteral(" - ") + comment;
    PostFilesList << entry.path;
    PostNamesList << name;
  }
  if (PostFilesList.isEmpty())
    ScanMessage = SubstituteArguments(MainMessage(TMainMessage::PostFilesMissing), {commonPostsFolder_});
}

// A path that is no existing file is looked up by its bare name in the common folder, so a stored
// "/old/place/Mill.ppl" still finds "Mill.ppl" there. The result is that of LoadPostDefinition.
bool TPostProc::SetPostFile(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isFile()) postFile_ = path;
  else postFile_ = commonPostsFolder_ + FileNameOf(path);
  return LoadPostDefinition();
}

// An index outside the list, such as -1, empties the path, which makes LoadPostDefinition choose
// the built-in definition without an error.
bool TPostProc::SetPostFileIndex(int index) {
  postFile_ = index >= 0 && index < PostFilesList.size() ? PostFilesList[index] : QString();
  return LoadPostDefinition();
}

// True means the file's own definition is in force. False means the built-in one is, and
// definitionError_ tells why: it is empty when no file was named or none exists at the path, and
// holds the reason when a file was there but could not be used.
bool TPostProc::LoadPostDefinition() {
  TPostDefinitionFile ini;
  if (!postFile_.isEmpty() && QFileInfo::exists(postFile_) && !ini.Load(postFile_)) {
    // A pipe, a device or a folder under a definition's name: never another definition in its place.
    SetBuiltInDefinition();
    definitionError_ = ini.LoadFailure().isEmpty()
                           ? SubstituteArguments(MainMessage(TMainMessage::PostFileNotReadable), {postFile_})
                           : ini.LoadFailure();
    return false;
  }
  if (!postFile_.isEmpty() && QFileInfo(postFile_).isFile() && ini.Load(postFile_)) {
    // A file of zero length passes this test and is read as a definition that leaves out every
    // key, so it takes the file defaults.
    if (QFileInfo(postFile_).size() > 0 && !HoldsADefinitionSection(ini)) {
      // Any file reads as an INI text; one with none of a definition's sections is something else.
      SetBuiltInDefinition();
      definitionError_ = SubstituteArguments(MainMessage(TMainMessage::PostFileNotADefinition), {postFile_});
      return false;
    }
    return LoadDefinition(ini);
  }
  definitionError_.clear();
  SetBuiltInDefinition();
  return false;
}

// The definition is read into a local first, so a refusal while reading leaves def_ alone.
// InstallDefinition, however, has already overwritten def_ by the time it can refuse, so both
// failures end in reinstalling the built-in one.
bool TPostProc::LoadDefinition(const TPostDefinitionFile& ini) {
  definitionError_.clear();
  TPostDefinition read;
  QString refusal;
  if (ReadPostDefinition(&ini, postFile_, read, refusal) && InstallDefinition(read, refusal)) return true;
  // A refused definition leaves the built-in one in place, so that the arrays fit three axes again.
  SetBuiltInDefinition();
  definitionError_ = refusal;
  return false;
}

void TPostProc::SetBuiltInDefinition() {
  QString refusal;
  InstallDefinition(BuiltInDefinition(), refusal);
}

// The order matters: def_ comes first because ResetOutput takes the axis count from it, and the
// lists must have their sizes before the separator is expanded. On false, def_ is left partly set
// up (after a failed separator its line numbers are still off), so the caller must install another
// definition.
bool TPostProc::InstallDefinition(const TPostDefinition& definition, QString& refusal) {
  def_ = definition;
  ResetOutput();
  axisSeparator_.clear();
  // The separator may hold placeholders: expanded once this definition's own formats are in place, never
  // numbered as a line of the program.
  const bool numbered = std::exchange(def_.lineNumbers, false);
  try {
    axisSeparator_ = ExpandLine(def_.axisSeparator);
  } catch (const TPostFormatError& error) {
    const QString name = QStringLiteral("AXIS SEPERATOR");
    refusal = PostKeyRefusal(*FindPostKey(QStringLiteral("AXES"), name), postFile_, name, def_.axisSeparator,
                             error.Message());
    return false;
  }
  def_.lineNumbers = numbered;
  const bool written = CheckWhatItWrites(refusal);
  // Expanding the separator or checking the templates may have advanced the line number or noted a
  // speed or position. The reset comes before the result is looked at, so none of that reaches a
  // real program.
  ResetOutput();
  if (!written) return false;
  // These are the tool change lines that SetTool repeats when only the speed changes.
  spindleLines_.clear();
  for (const QString& line : def_.toolChange)
    if (WritesPlaceholder(line, &TPostProc::SpindleSpeedValue)) spindleLines_ << line;
  return true;
}

// Starts an empty program. Billet sizes and datum shifts return to zero, so they must be set after
// this call, not before. The feed value itself is kept, but with its flag off the next feed or arc
// line uses the template that opens with a feed.
void TPostProc::ResetOutput() {
  CNCProg.clear();
  currentTool_ = 0;
  currentLineNumber_ = def_.lineNumberStart;
  speed_ = 0;
  speedWritten_.reset();
  feedRateBeenSet_ = false;
  lastPlane_ = 0;
  lastMoveCode_ = nullptr;
  whichAxes_ = TAxisSet();
  const auto n = static_cast<std::size_t>(def_.numAxes);
  billet_.assign(n, 0);
  shift_.assign(n, 0);
  lastPositions_.assign(n, kUnknownPosition);
}

// An axis outside the list reads as 0, and SetAxisValue ignores a write to one, so callers may
// pass axes the definition does not have.
TAxisValue TPostProc::AxisValue(const std::vector<TAxisValue>& values, int axis) {
  return axis >= 0 && static_cast<std::size_t>(axis) < values.size() ? values[static_cast<std::size_t>(axis)] : 0;
}

void TPostProc::SetAxisValue(std::vector<TAxisValue>& values, int axis, TAxisValue value) {
  if (axis >= 0 && static_cast<std::size_t>(axis) < values.size()) values[static_cast<std::size_t>(axis)] = value;
}

// The speed for the plan must be in speed_ before this call. With tool 3 kept and the speed going
// from 12000 to 18000, only the lines holding the speed are written again; with the same speed
// nothing is.
void TPostProc::SetTool(int tool) {
  if (tool == currentTool_) {
    // A plan that keeps the tool may run it at another speed: the control is told without a tool change.
    if (speedWritten_ != speed_) OutputTemplates(spindleLines_);
    return;
  }
  // Set before the lines are written, since {TOOL} in them reads it.
  currentTool_ = tool;
  OutputToolChange();
  feedRateBeenSet_ = false;
  // The lines may move any axis (a lift, a tool changer's own moves): the next move writes every axis.
  std::fill(lastPositions_.begin(), lastPositions_.end(), kUnknownPosition);
}

// The feed is not written here. A change only clears the flag, so that the next cutting line
// carries the new feed; setting the same feed again leaves the flag as it was.
void TPostProc::SetFeed(TAxisValue feed) {
  if (feed == feed_) return;
  feed_ = feed;
  feedRateBeenSet_ = false;
}

// Too large a value is limited, but one below 1 counts as not set and becomes full feed: 250 gives
// 200, 0 gives 100, 50 stays 50.
void TPostProc::SetPlungePercent(TAxisValue percent) {
  def_.plungePercent = percent > 200 ? 200 : percent < 1 ? 100 : percent;
}

// The counter starts at 1 and is compared after it is raised, so with 100 here the progress call
// comes with the 100th line, then every 100 lines.
void TPostProc::SetUpdateEvery(int lines) {
  updateEvery_ = lines <= 0 ? 1 : lines;
  updateCounter_ = 1;
}

// Expansion has effects: placeholders may advance the line number or record a position or speed,
// so a line must be expanded once for each time it is written, and in program order. A number that
// does not fit its format throws TPostFormatError from here.
QString TPostProc::ExpandLine(const QString& lineTemplate, const TMoveWords& move) {
  QString line;
  line.reserve(lineTemplate.size() + 32);
  const qsizetype size = lineTemplate.size();
  for (qsizetype i = 0; i < size; ++i) {
    const QChar c = lineTemplate[i];
    if (c != u'{') {
      line.append(c);
      continue;
    }
    qsizetype close = lineTemplate.indexOf(u'}', i + 1);
    // Without a closing brace the rest of the line is the name, and the loop ends after it.
    if (close < 0) close = size;
    const QString name = lineTemplate.mid(i + 1, close - i - 1).toUpper();
    QString value;
    for (const TPostPlaceholder& row : PostPlaceholders()) {
      if (!PlaceholderMatches(row, name)) continue;
      if (const std::optional<QString> given = (this->*row.value)(name, move)) {
        value = *given;
        break;
      }
    }
    // An empty value drops the text gathered so far, while what follows the placeholder is still
    // added: with three axes, "G0 {SAFE7}M5" becomes "M5".
    if (value.isEmpty()) line.clear();
    else line.append(value);
    i = close;
  }
  if (def_.lineNumbers && !line.isEmpty()) {
    QString numbered = def_.lineNumberChar;
    def_.lineNumberFormat.AppendInteger(numbered, currentLineNumber_);
    numbered.append(u' ');
    numbered.append(line);
    currentLineNumber_ += def_.lineNumberStep;
    return numbered;
  }
  return line;
}

// Gives -1 when the name holds no usable number or one outside the axes: with three axes "SAFE2"
// gives 2 and "SAFE3" gives -1. ResetOutput sizes the billet, shift and position lists alike, so
// the one size test covers all three.
int TPostProc::PlaceholderAxis(const QString& name) const {
  const auto n = TextToInteger(ExtractIntegerText(name));
  if (!n || *n < 0 || *n >= def_.numAxes || static_cast<std::size_t>(*n) >= lastPositions_.size()) return -1;
  return *n;
}

// Indexed names outside the definition's axes have no value; nothing (rather than an empty value) sends the
// name on to the rows after its own.
std::optional<QString> TPostProc::LineNumberValue(const QString&, const TMoveWords&) {
  QString value = def_.lineNumberChar;
  def_.lineNumberFormat.AppendInteger(value, currentLineNumber_);
  currentLineNumber_ += def_.lineNumberStep;
  return value;
}

std::optional<QString> TPostProc::PositionValue(const QString&, const TMoveWords& move) { return move.position; }

std::optional<QString> TPostProc::CentrePositionValue(const QString&, const TMoveWords& move) { return move.centre; }

std::optional<QString> TPostProc::ToolValue(const QString&, const TMoveWords&) {
  return def_.toolFormat.Integer(currentTool_);
}

std::optional<QString> TPostProc::SpindleSpeedValue(const QString&, const TMoveWords&) {
  // The plan's speed is noted before scaling, because SetTool compares it with speed_, which is
  // unscaled too.
  speedWritten_ = speed_;
  return def_.spindleFormat.Float(speed_ * def_.spindleScale);
}

std::optional<QString> TPostProc::FeedRateValue(const QString&, const TMoveWords&) { return FormatFeed(feed_); }

std::optional<QString> TPostProc::BilletValue(const QString& name, const TMoveWords&) {
  const int n = PlaceholderAxis(name);
  // An axis out of range gives an empty value, not a missing one, so the name does not go on to
  // the rows below and end up as a character code.
  return n < 0 ? QString() : FormatPlainAxisValue(n, billet_[static_cast<std::size_t>(n)]);
}

std::optional<QString> TPostProc::SafeValue(const QString& name, const TMoveWords&) {
  const int n = PlaceholderAxis(name);
  if (n < 0) return QString();
  const auto i = static_cast<std::size_t>(n);
  const QString value = FormatAxisValue(n, def_.safe[i]);
  // Recorded only after the formatting, which may throw. If axis 2 is written at 5 here, a modal
  // move to 5 on that axis then leaves the word out.
  lastPositions_[i] = def_.safe[i];
  return value;
}

std::optional<QString> TPostProc::FirstAxisLetterValue(const QString&, const TMoveWords&) {
  // PositionWords and ArcMove set whichAxes_, so this answers for the move begun last, even one
  // that wrote nothing.
  const int lowest = whichAxes_.Lowest();
  return lowest >= 0 && lowest < def_.numAxes ? def_.axisLetters[static_cast<std::size_t>(lowest)] : QString();
}

std::optional<QString> TPostProc::ShiftValue(const QString& name, const TMoveWords&) {
  const int n = PlaceholderAxis(name);
  return n < 0 ? QString() : FormatPlainAxisValue(n, shift_[static_cast<std::size_t>(n)]);
}

std::optional<QString> TPostProc::DateValue(const QString&, const TMoveWords&) {
  return QLocale().toString(Now().date(), QLocale::ShortFormat);
}

std::optional<QString> TPostProc::TimeValue(const QString&, const TMoveWords&) { return TimeText(Now().time()); }

std::optional<QString> TPostProc::ApplicationValue(const QString&, const TMoveWords&) { return appName_; }

std::optional<QString> TPostProc::SourceFileValue(const QString&, const TMoveWords&) {
  // A file's name may hold a line end, which would bring a line of its own into the program, or a bracket,
  // which would close a bracketed comment around it and leave the rest to be read as words.
  QString file = ControlsShown(sourceFile_);
  file.replace(u'(', u'[').replace(u')', u']');
  return file;
}

std::optional<QString> TPostProc::UnitsCodeValue(const QString&, const TMoveWords&) {
  const QString& code = def_.inchMode ? def_.inchCode : def_.metricCode;
  // No value, rather than an empty one, passes the name on to the character row, which writes "?"
  // and keeps the rest of the line.
  if (code.isEmpty()) return std::nullopt;
  return code;
}

std::optional<QString> TPostProc::ToolDiameterValue(const QString&, const TMoveWords&) { return QStringLiteral("0"); }

std::optional<QString> TPostProc::CharacterValue(const QString& name, const TMoveWords&) {
  if (!std::any_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return QStringLiteral("?");
  const auto n = TextToInteger(ExtractIntegerText(name));
  if (!n) return QStringLiteral("?");
  // The second addition brings a negative remainder back into 0 to 255: 300 becomes 44, a comma,
  // and -1 would become 255.
  return QString(QChar(static_cast<char16_t>(((*n % 256) + 256) % 256)));
}

// Turns a position in mm into the program's number: the datum shift comes off first, then the
// scale applies, then the change to inches. A position of 60 with a shift of 10 and a scale of 1
// is written as 50, or as about 1.9685 in inch mode.
void TPostProc::AppendAxisValue(QString& out, int axis, TAxisValue value) const {
  const auto a = static_cast<std::size_t>(axis);
  TAxisValue w = (value - shift_[a]) * def_.axisScales[a];
  if (def_.inchMode) w /= 25.4L;
  const TPostFormat& format = def_.axisFormats[a];
  if (format.HasLetterD()) {
    const float single = static_cast<float>(w);
    // Written as a negated "less than" so that a value that is not a number is refused as well;
    // llrint has no defined result for either.
    if (!(std::fabs(single) < kLargestRounded)) throw TPostFormatError(format.ErrorText());
    format.AppendInteger(out, std::llrint(single));
  } else {
    format.AppendFloat(out, w);
  }
}

QString TPostProc::FormatAxisValue(int axis, TAxisValue value) const {
  QString out;
  AppendAxisValue(out, axis, value);
  return out;
}

// For lengths and distances, such as billet sizes, radii and relative centres. The datum shift is
// not taken off; a caller that needs it, as ArcWords does for absolute centres, subtracts it
// first.
QString TPostProc::FormatPlainAxisValue(int axis, TAxisValue value) const {
  TAxisValue w = value * def_.axisScales[static_cast<std::size_t>(axis)];
  if (def_.inchMode) w /= 25.4L;
  return def_.axisFormats[static_cast<std::size_t>(axis)].Float(w);
}

QString TPostProc::FormatFeed(TAxisValue feed) const {
  TAxisValue w = feed * def_.feedScale;
  if (def_.inchMode) w /= 25.4L;
  if (def_.feedFormat.HasLetterD()) {
    const float single = static_cast<float>(w);
    if (!(std::fabs(single) < kLargestRounded)) throw TPostFormatError(def_.feedFormat.ErrorText());
    // A whole-number feed never falls below 1: 0.3 rounds to 0 and is written as 1, since a feed
    // of 0 would not move the tool.
    return def_.feedFormat.Integer(std::max(1LL, static_cast<long long>(std::llrint(single))));
  }
  return def_.feedFormat.FloatShowingNonZero(w);
}

// Takes off one trailing separator, and only when the separator is a single character; longer ones
// stay at the end of the words.
void TPostProc::ChopSeparator(QString& text) const {
  if (text.size() > 1 && axisSeparator_.size() == 1 && text.back() == axisSeparator_[0]) text.chop(1);
}

// Every line of the program enters CNCProg here. An empty line is dropped, so a template or code
// left blank in the definition writes nothing.
void TPostProc::OutputLine(QString line) {
  if (line.isEmpty()) return;
  if (axisSeparator_.size() == 1 && line.back() == axisSeparator_[0]) line.chop(1);
  CNCProg.append(std::move(line));
  ++updateCounter_;
  if (ProgressShown && updateCounter_ > updateEvery_) {
    updateCounter_ = 1;
    if (OnProgress) OnProgress(static_cast<int>(CNCProg.size()));
  }
}

void TPostProc::OutputTemplates(const QStringList& lines) {
  for (const QString& line : lines) OutputLine(ExpandLine(line));
}

void TPostProc::AddComment(const QString& text) {
  if (!def_.addComments) return;
  // Expanding the opening also gives the comment its line number when numbering is on, so the
  // finished line must not be expanded again. That also keeps braces in the text from being read
  // as placeholders.
  const QString opening = ExpandLine(def_.commentChar);
  // The texts come from outside (file names, plan descriptions): a line end in one would begin a line of words.
  QString inner = ControlsShown(text);
  // A comment opened by "(" runs to the next ")" on these controls: it is closed, and brackets inside it (a
  // folder's name, say) would end it early or nest, which the controls refuse.
  if (opening.endsWith(u'(')) {
    // With "(" as the opening, "Pocket (6 mm)" is written as "(Pocket [6 mm])".
    inner.replace(u'(', u'[').replace(u')', u']');
    OutputLine(opening + inner + u')');
    return;
  }
  OutputLine(opening + inner);
}

// The axis words of a linear move; the axes become the last move's.
QString TPostProc::PositionWords(const TAxisSet& axes, const TAxisPositions& positions) {
  QString words;
  whichAxes_ = axes;
  if (positions.empty()) return words;
  // Positions are packed: they hold values only for the axes in the set, in axis order. For X and
  // Z, positions[0] is X and positions[1] is Z; k counts those used.
  std::size_t k = 0;
  for (int a = 0; a < def_.numAxes; ++a) {
    const auto i = static_cast<std::size_t>(a);
    if (axes.Contains(a)) {
      // A list shorter than the set gives its first value to the remaining axes, so one value can
      // serve several.
      const TAxisValue v = k < positions.size() ? positions[k] : positions[0];
      ++k;
      if (def_.modalPositions && v == lastPositions_[i]) continue;
      words.append(def_.axisLetters[i]);
      AppendAxisValue(words, a, v);
      words.append(axisSeparator_);
      lastPositions_[i] = v;
    } else if (!def_.modalPositions && lastPositions_[i] != kUnknownPosition) {
      // Without modal positions each line names all axes, so one the move leaves alone is repeated
      // where it stands; an axis whose position is not known is left out.
      words.append(def_.axisLetters[i]);
      AppendAxisValue(words, a, lastPositions_[i]);
      words.append(axisSeparator_);
    }
  }
  ChopSeparator(words);
  return words;
}

// When no words come out, as for a modal move to where the tool already is, no line is written and
// the feed flag stays. After a written rapid the flag is off, so the next cutting line opens with
// the feed.
void TPostProc::RapidMove(const TAxisSet& axes, const TAxisPositions& positions) {
  const TMoveWords move{PositionWords(axes, positions), {}};
  if (move.position.isEmpty()) return;
  OutputLine(ExpandLine(def_.rapid, move));
  feedRateBeenSet_ = false;
}

void TPostProc::FeedMove(const TAxisSet& axes, const TAxisPositions& positions) {
  const TMoveWords move{PositionWords(axes, positions), {}};
  if (move.position.isEmpty()) return;
  WriteMoveLine(move, def_.feed, def_.initialFeed, def_.initialFeedNoFeed);
}

// Handles the first three axes only and gives false, with a message and no line written, when the
// start is unknown on an axis of the arc. That is the case after a tool change until a move has
// named those axes.
bool TPostProc::ArcMove(const TAxisSet& axes, const TAxisPositions& endPos, const TAxisPositions& centrePos,
                        const TAxisPositions& normal) {
  whichAxes_ = axes;
  float start[3] = {0, 0, 0}, end[3] = {0, 0, 0}, centre[3] = {0, 0, 0};
  bool known = true;
  std::size_t k = 0;
  for (int a = 0; a < 3; ++a) {
    const auto i = static_cast<std::size_t>(a);
    if (axes.Contains(a)) {
      if (lastPositions_[i] == kUnknownPosition) known = false;
      start[a] = static_cast<float>(lastPositions_[i]);
      const auto pick = [&](const TAxisPositions& values) {
        return values.empty() ? TAxisValue(0) : k < values.size() ? values[k] : values[0];
      };
      end[a] = static_cast<float>(pick(endPos));
      centre[a] = static_cast<float>(pick(centrePos));
      ++k;
    } else {
      end[a] = static_cast<float>(lastPositions_[i]);
    }
  }
  if (!known) {
    if (OnMessage) OnMessage(MainMessage(TMainMessage::PostArcStartUnknown));
    return false;
  }
  const auto component = [&](std::size_t i) { return i < normal.size() ? static_cast<float>(normal[i]) : 0.0f; };
  const TVector3f n{component(0), component(1), component(2)};
  TVector3f from{start[0], start[1], start[2]};
  const TVector3f to{end[0], end[1], end[2]};
  const TVector3f about{centre[0], centre[1], centre[2]};
  // An axis the arc does not name has 0 as its start and its last position as its end. For a
  // normal of exactly +Z the start is brought to the end's height, so the arc lies flat.
  if (n.Z == 1) from.Z = to.Z;
  if (def_.singleQuadrantArcs) {
    TAffineVectorList points;
    SplitArcAtQuadrants(from, to, about, &points, n);
    for (const TVector3f& point : points) {
      OutputArc(from, point, about, n);
      // Each piece starts where the one before ended, so the points must leave out the arc's start
      // and finish with its end.
      from = point;
    }
  } else {
    OutputArc(from, to, about, n);
  }
  return true;
}

void TPostProc::OutputArc(const TVector3f& start, const TVector3f& end, const TVector3f& centre,
                          const TVector3f& normal) {
  const TArcPlane code = GetArcPlaneCode(normal.X, normal.Y, normal.Z);
  // The arc becomes short feed moves when its plane has no code, when the definition asks for it,
  // when it needs G18 or G19 without plane switching, or when it leaves its plane. FeedMove then
  // keeps the positions up to date.
  if (code.Plane == 999 || def_.expandArcs || (code.Plane != 17 && !def_.planeSwitching) ||
      LeavesArcPlane(code, start, end)) {
    InterpolateArc(start, end, centre, &arcPointList_, static_cast<double>(def_.arcStepSize), normal);
    for (const TVector3f& p : arcPointList_) FeedMove(TAxisSet::XYZ(), AxisPositionsXYZ(p.X, p.Y, p.Z));
    return;
  }
  // u and v are the two axes of the plane: X and Y for G17, X and Z for G18, Y and Z for G19.
  const int u = code.Plane == 19 ? 1 : 0;
  const int v = code.Plane == 17 ? 1 : 2;
  const float s[3] = {start.X, start.Y, start.Z}, e[3] = {end.X, end.Y, end.Z}, c[3] = {centre.X, centre.Y, centre.Z};
  const float du = c[u] - s[u], dv = c[v] - s[v];
  const float radius = std::sqrt(du * du + dv * dv);
  // A very small arc is replaced by a straight move to its end: with a least radius of 0.1, one of
  // 0.05 is not written as an arc.
  if (radius < def_.minArcRadius) {
    FeedMove(TAxisSet::XYZ(), AxisPositionsXYZ(end.X, end.Y, end.Z));
    return;
  }
  OutputPlaneCode(code.Plane);
  const TMoveWords move = ArcWords(u, v, s, e, c);
  // The arc line bypasses PositionWords, so its end is recorded here. The third axis has no word
  // in the line and keeps its position.
  lastPositions_[static_cast<std::size_t>(u)] = e[u];
  lastPositions_[static_cast<std::size_t>(v)] = e[v];
  if (code.Direction == 2) WriteMoveLine(move, def_.cwMove, def_.initialCwMove, def_.initialCwMoveNoFeed);
  else WriteMoveLine(move, def_.ccwMove, def_.initialCcwMove, def_.initialCcwMoveNoFeed);
}

// Both end words are written even with modal positions on and a value unchanged. Relative centres
// run from the start to the centre: a start at X 2 and a centre at X 10 give 8, while an absolute
// centre with a shift of 4 gives 6.
TPostProc::TMoveWords TPostProc::ArcWords(int u, int v, const float s[3], const float e[3], const float c[3]) const {
  const auto uu = static_cast<std::size_t>(u), vv = static_cast<std::size_t>(v);
  const float du = c[u] - s[u], dv = c[v] - s[v];
  TMoveWords move;
  move.position = def_.axisLetters[uu];
  AppendAxisValue(move.position, u, e[u]);
  move.position += axisSeparator_ + def_.axisLetters[vv];
  AppendAxisValue(move.position, v, e[v]);
  move.position += axisSeparator_;
  if (def_.outputCentre) {
    // Absolute centres are written in the frame of the end point, datum shift included.
    const TAxisValue cu = def_.absoluteCentre ? TAxisValue(c[u]) - shift_[uu] : TAxisValue(du);
    const TAxisValue cv = def_.absoluteCentre ? TAxisValue(c[v]) - shift_[vv] : TAxisValue(dv);
    move.centre = def_.centreLetters[uu] + FormatPlainAxisValue(u, cu) + axisSeparator_ + def_.centreLetters[vv] +
                  FormatPlainAxisValue(v, cv) + axisSeparator_;
  } else {
    // The radius belongs to no single axis; it takes the format and scale of the plane's first
    // one.
    move.centre = def_.radiusLetter + FormatPlainAxisValue(u, std::sqrt(du * du + dv * dv)) + axisSeparator_;
  }
  ChopSeparator(move.position);
  ChopSeparator(move.centre);
  return move;
}

// The first line after a rapid, a tool or feed change carries the feed word; the first after another kind of
// line starts the move afresh without it. `next` is the template of a line that follows its own kind.
void TPostProc::WriteMoveLine(const TMoveWords& move, const QString& next, const QString& first,
                              const QString& firstNoFeed) {
  // The kind of move is the template's key, not its text: a clockwise and a counter-clockwise arc may be written
  // alike but for the G2 or G3 of their first line.
  if (!feedRateBeenSet_ || lastMoveCode_ != &next) {
    // After a rapid, two feed moves and a clockwise arc use the initial feed template, the plain
    // feed template and then the arc's opening without a feed. The kind is told by the address of
    // `next`, so callers must pass the member of def_ itself, not a copy.
    OutputLine(ExpandLine(feedRateBeenSet_ ? firstNoFeed : first, move));
    feedRateBeenSet_ = true;
  } else {
    OutputLine(ExpandLine(next, move));
  }
  lastMoveCode_ = &next;
}

// The code is written once for each change of plane, and before the arc that needs it. ResetOutput
// sets the last plane to 0, so the first arc of a program always names its plane. The text goes
// out as it stands, without passing through ExpandLine.
void TPostProc::OutputPlaneCode(int plane) {
  if (plane == lastPlane_) return;
  OutputLine(plane == 18 ? def_.plane02Code : plane == 19 ? def_.plane12Code : def_.plane01Code);
  lastPlane_ = plane;
}
