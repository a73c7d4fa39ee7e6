#include "nc/PostProcessor.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cmath>
#include <utility>

#include "base/GeneralUtils.h"
#include "base/NumberText.h"
#include "base/SpecialFolders.h"
#include "nc/PostDefinitionChecks.h"

namespace {

const QString kAxes = QStringLiteral("AXES");
const QString kOptions = QStringLiteral("OPTIONS");
const QString kFormats = QStringLiteral("FORMAT STRINGS");
const QString kScaling = QStringLiteral("SCALING");
const QString kLinear = QStringLiteral("LINEAR MOVES");
const QString kArcs = QStringLiteral("ARC MOVES");

bool HoldsADefinitionSection(const TPostDefinitionFile& ini) {
  for (const QString& section : {kAxes, kOptions, kFormats, kScaling, kLinear, kArcs, QStringLiteral("HEADER"),
                                 QStringLiteral("FOOTER"), QStringLiteral("TOOL CHANGE")})
    if (ini.SectionExists(section)) return true;
  return false;
}

constexpr int kMinAxes = 3;
constexpr int kMaxAxes = 32;
// Finer arc steps than this only multiply the lines: the controls read thousandths at best.
constexpr double kMinArcStep = 0.001;
// Values written through an integer format must round into 64 bits.
constexpr float kLargestRounded = 9.2e18f;

// No number needs more: 18 significant digits, a sign and a point.
constexpr int kWidestField = 24;
constexpr double kSmallestScale = 1e-4;
constexpr double kLargestScale = 1e4;

QString FileNameOf(const QString& path) { return QFileInfo(path).fileName(); }

QString RunningProgramFolder() {
  if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
  return QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget().section(u'/', 0, -2);
}

QString TimeText(const QTime& time) {
  const QLocale locale = QLocale();
  // The long form without the zone name, as the system clock shows it.
  QString format = locale.timeFormat(QLocale::LongFormat);
  format.remove(u't');
  return locale.toString(time, format.trimmed());
}

}  // namespace

QString DefaultAxisLetter(int axis) { return QString(QChar(u'A' + (23 + axis) % 26)); }
QString DefaultCentreLetter(int axis) { return QString(QChar(u'A' + (8 + axis) % 26)); }

TPostProc::TPostProc(const QString& executableFolder, const QString& commonPostsFolder)
    : executableFolder_(CleanedPath(executableFolder, true)), commonPostsFolder_(CleanedPath(commonPostsFolder, true)) {
  ScanPostFiles();
  LoadPostDefinition();
}

TPostProc::TPostProc()
    : TPostProc(RunningProgramFolder(), GetSpecialFolderPath(kFolderCommonData) + QStringLiteral("/Quarrow/Posts/")) {}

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

  std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.name < b.name; });
  const int count = static_cast<int>(entries.size());
  const auto upperName = [&](int j) { return entries[static_cast<std::size_t>(j)].name.toUpper(); };
  // The maker's own definitions first, grouped so that its metric ones lead, then its inch and floating ones.
  for (int p = 0, j = 1; j < count; ++j)
    if (upperName(j).contains(u"QUARROW")) std::swap(entries[static_cast<std::size_t>(p++)], entries[static_cast<std::size_t>(j)]);
  for (const char16_t* word : {u"FLOATING", u"INCH", u"(METRIC)"})
    for (int j = 1; j < count; ++j)
      if (upperName(j).contains(u"QUARROW") && upperName(j).contains(word))
        std::rotate(entries.begin(), entries.begin() + j, entries.begin() + j + 1);

  for (const Entry& entry : entries) {
    TPostDefinitionFile ini;
    if (!ini.Load(entry.path) && !ini.LoadFailure().isEmpty()) UnreadPosts << ini.LoadFailure();
    const QString comment = ini.ReadString(kOptions, QStringLiteral("COMMENT"), {});
    QString name = entry.name;
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    if (!comment.isEmpty()) name += QStringLiteral(" - ") + comment;
    PostFilesList << entry.path;
    PostNamesList << name;
  }
  if (PostFilesList.isEmpty())
    ScanMessage = QStringLiteral("There are no post processor files located in: \r") + commonPostsFolder_ +
                  QStringLiteral("\r\rCheck and retry installation of the software");
}

bool TPostProc::SetPostFile(const QString& path) {
  if (!path.isEmpty() && QFileInfo(path).isFile()) postFile_ = path;
  else postFile_ = commonPostsFolder_ + FileNameOf(path);
  return LoadPostDefinition();
}

bool TPostProc::SetPostFileIndex(int index) {
  postFile_ = index >= 0 && index < PostFilesList.size() ? PostFilesList[index] : QString();
  return LoadPostDefinition();
}

bool TPostProc::LoadPostDefinition() {
  TPostDefinitionFile ini;
  if (!postFile_.isEmpty() && QFileInfo::exists(postFile_) && !ini.Load(postFile_)) {
    // A pipe, a device or a folder under a definition's name: never another definition in its place.
    SetBuiltInDefinition();
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: it is not a readable regular file "
                                      "of at most 1 MB.")
                           .arg(postFile_);
    return false;
  }
  if (!postFile_.isEmpty() && QFileInfo(postFile_).isFile() && ini.Load(postFile_)) {
    if (QFileInfo(postFile_).size() > 0 && !HoldsADefinitionSection(ini)) {
      // Any file reads as an INI text; one with none of a definition's sections is something else.
      SetBuiltInDefinition();
      definitionError_ = QStringLiteral("The post processor file %1 cannot be used: it holds none of the sections "
                                        "of a post processor definition.")
                             .arg(postFile_);
      return false;
    }
    return LoadDefinition(ini);
  }
  definitionError_.clear();
  SetBuiltInDefinition();
  return false;
}

bool TPostProc::LoadDefinition(const TPostDefinitionFile& ini) {
  definitionError_.clear();
  if (ReadDefinition(ini)) return true;
  // A refused definition leaves the built-in one in place, so that the arrays fit three axes again.
  const QString refusal = definitionError_;
  SetBuiltInDefinition();
  definitionError_ = refusal;
  return false;
}

void TPostProc::ResetOutput() {
  header_.clear();
  footer_.clear();
  toolChange_.clear();
  CNCProg.clear();
  currentTool_ = 0;
  currentLineNumber_ = lineNumberStart_;
  speed_ = 0;
  feedRateBeenSet_ = false;
  addComments_ = false;
  useLineNumbers_ = false;
  lastPlane_ = 0;
  lastMoveCode_.clear();
  positionString_.clear();
  centreString_.clear();
  whichAxes_ = TAxisSet();
}

void TPostProc::SizeAxisArrays() {
  const auto n = static_cast<std::size_t>(numAxes_);
  AxisFormat.assign(n, TPostFormat());
  scaleFactor_.assign(n, 1);
  billet_.assign(n, 0);
  safe_.assign(n, 2);
  shift_.assign(n, 0);
  lastPositions_.assign(n, kUnknownPosition);
  axesLetters_.resize(n);
  centreLetters_.resize(n);
  for (int a = 0; a < numAxes_; ++a) {
    axesLetters_[static_cast<std::size_t>(a)] = DefaultAxisLetter(a);
    centreLetters_[static_cast<std::size_t>(a)] = DefaultCentreLetter(a);
  }
}

void TPostProc::SetBuiltInDefinition() {
  ResetOutput();
  numAxes_ = 3;
  SizeAxisArrays();
  modalPositions_ = true;
  // Fixed, so that one job's text does not depend on the definitions read before it.
  axisSeparator_.clear();
  fileExtension_.clear();
  plungePercent_ = 50;
  inchMode_ = false;
  inchCode_ = QStringLiteral("G20");
  metricCode_ = QStringLiteral("G21");
  useLineNumbers_ = false;
  addComments_ = true;
  lineNumberStart_ = 10;
  lineNumberStep_ = 10;
  currentLineNumber_ = lineNumberStart_;
  lineNumberChar_ = QStringLiteral("N");
  commentChar_ = QStringLiteral("(");
  toolFormat_ = TPostFormat(QStringLiteral("%0:0.2d%0:0.2d"));
  for (TPostFormat& format : AxisFormat) format = TPostFormat(QStringLiteral("%1.3f"));
  spindleFormat_ = TPostFormat(QStringLiteral("%1.0f"));
  feedFormat_ = TPostFormat(QStringLiteral("%1.0f"));
  lineNumberFormat_ = TPostFormat(QStringLiteral("%6D"));
  spindleScale_ = 1;
  feedScale_ = 1;
  rapidString_ = QStringLiteral("G0 {POSITION}");
  firstFeedString_ = QStringLiteral("G1 {POSITION} F{FEEDRATE}");
  firstFeedStringNoFeed_ = QStringLiteral("G1 {POSITION}");
  feedString_ = QStringLiteral("{POSITION}");
  expandArcs_ = false;
  arcStepSize_ = 0.2;
  planeSwitching_ = true;
  plane01Code_ = QStringLiteral("G17");
  plane02Code_ = QStringLiteral("G18");
  plane12Code_ = QStringLiteral("G19");
  outputCentre_ = true;
  absoluteCentre_ = false;
  radiusLetter_ = QStringLiteral("R");
  cwMove_ = QStringLiteral("G2 {POSITION} {CENTREPOSITION} ");
  ccwMove_ = QStringLiteral("G3 {POSITION} {CENTREPOSITION} ");
  firstCWMove_ = QStringLiteral("G2 {POSITION} {CENTREPOSITION}  F{FEEDRATE}");
  firstCWMoveNoFeed_ = QStringLiteral("G2 {POSITION} {CENTREPOSITION} ");
  firstCCWMove_ = QStringLiteral("G3 {POSITION} {CENTREPOSITION}  F{FEEDRATE}");
  firstCCWMoveNoFeed_ = QStringLiteral("G3 {POSITION} {CENTREPOSITION} ");
  minArcRadius_ = 0.1;
  singleQuadArcs_ = false;
  header_ = {QStringLiteral("(Source File: {SOURCEFILE}"),
             QStringLiteral("{MMINCHCODE}"),
             QStringLiteral("G90"),
             QStringLiteral("(Quarrow Default Post Processor"),
             QStringLiteral("{40}G Code created by - {APPLICATION}"),
             QStringLiteral("{40}Date: {DATE}"),
             QStringLiteral("{40}Time: {TIME}"),
             QStringLiteral("{91}BILLET X{BILLET0} Y{BILLET1} Z{BILLET2}"),
             QStringLiteral("{91}EDGEMOVE X{SHIFT0} Y{SHIFT1} Z{SHIFT2}"),
             QStringLiteral("G91 G28 X0 Y0 Z0 M05")};
  footer_ = {QStringLiteral("G00 Z{safe2}"), QStringLiteral("G91 G28 X0 Y0 Z0 M05"), QStringLiteral("G90"),
             QStringLiteral("M30")};
  toolChange_ = {QStringLiteral("M05"), QStringLiteral("G90 M6 T{TOOL}"), QStringLiteral("M03 S{SPINDLERPM}")};
}

bool TPostProc::ReadDefinition(const TPostDefinitionFile& ini) {
  ResetOutput();
  numAxes_ = ini.ReadInteger(kAxes, QStringLiteral("NUMBER OF AXES"), 3);
  if (numAxes_ < kMinAxes || numAxes_ > kMaxAxes) {
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its NUMBER OF AXES must lie "
                                      "between %2 and %3.")
                           .arg(postFile_).arg(kMinAxes).arg(kMaxAxes);
    return false;
  }
  modalPositions_ = ini.ReadFlag(kAxes, QStringLiteral("MODAL POSITIONS"));
  SizeAxisArrays();
  inchMode_ = ini.ReadFlag(kOptions, QStringLiteral("INCH MODE"));
  for (int a = 0; a < numAxes_; ++a) {
    const auto i = static_cast<std::size_t>(a);
    const QString n = QString::number(a);
    const QString letter = ini.ReadString(kAxes, QStringLiteral("AXIS LETTER") + n, {}).trimmed();
    if (!letter.isEmpty()) axesLetters_[i] = letter;
    const QString centre = ini.ReadString(kArcs, QStringLiteral("CENTRE LETTER") + n, {});
    if (!centre.isEmpty()) centreLetters_[i] = centre;
    safe_[i] = ini.ReadFloat(kAxes, QStringLiteral("SAFE") + n, 2);
  }
  fileExtension_ = ini.ReadString(kOptions, QStringLiteral("FILE EXTENSION"), QStringLiteral("fnc"));
  definitionError_ = PostExtensionProblem(postFile_, fileExtension_);
  if (!definitionError_.isEmpty()) return false;
  inchCode_ = ini.ReadString(kOptions, QStringLiteral("INCH CODE"), QStringLiteral("G20"));
  metricCode_ = ini.ReadString(kOptions, QStringLiteral("METRIC CODE"), QStringLiteral("G21"));
  useLineNumbers_ = ini.ReadFlag(kOptions, QStringLiteral("LINE NUMBERS"));
  addComments_ = ini.ReadFlag(kOptions, QStringLiteral("ADD COMMENTS"));
  lineNumberStart_ = ini.ReadInteger(kOptions, QStringLiteral("LINE NUMBER START"), 10);
  lineNumberStep_ = ini.ReadInteger(kOptions, QStringLiteral("LINE NUMBER STEP"), 10);
  // A negative number (N-5) or one that never grows is refused by the controls.
  if (useLineNumbers_ && (lineNumberStart_ < 0 || lineNumberStep_ < 1)) {
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its LINE NUMBER START must be 0 or "
                                      "more and its LINE NUMBER STEP 1 or more.")
                           .arg(postFile_);
    return false;
  }
  lineNumberChar_ = ini.ReadString(kOptions, QStringLiteral("LINE NUMBER CHAR"), QStringLiteral("N"));
  commentChar_ = ini.ReadString(kOptions, QStringLiteral("COMMENT CHAR"), QStringLiteral("("));
  currentLineNumber_ = lineNumberStart_;
  header_ = ini.SectionLines(QStringLiteral("HEADER"));
  footer_ = ini.SectionLines(QStringLiteral("FOOTER"));
  toolChange_ = ini.SectionLines(QStringLiteral("TOOL CHANGE"));

  toolFormat_ = TPostFormat(ini.ReadString(kFormats, QStringLiteral("TOOL"), QStringLiteral("%0:0.2d%0:0.2d")));
  const QString axis0 = ini.ReadString(kFormats, QStringLiteral("AXIS0"), QStringLiteral("%1.3f"));
  AxisFormat[0] = TPostFormat(axis0);
  for (int a = 1; a < numAxes_; ++a) {
    const QString format = ini.ReadString(kFormats, QStringLiteral("AXIS") + QString::number(a), {});
    AxisFormat[static_cast<std::size_t>(a)] = TPostFormat(format.isEmpty() ? axis0 : format);
  }
  spindleFormat_ = TPostFormat(ini.ReadString(kFormats, QStringLiteral("SPINDLE"), QStringLiteral("%1.0f")));
  feedFormat_ = TPostFormat(ini.ReadString(kFormats, QStringLiteral("FEEDRATE"), QStringLiteral("%1.0f")));
  lineNumberFormat_ = TPostFormat(ini.ReadString(kFormats, QStringLiteral("LINENUMBER"), QStringLiteral("%6D")));

  QStringList scaleKeys = {QStringLiteral("SPINDLE"), QStringLiteral("FEEDRATE")};
  for (int a = 0; a < numAxes_; ++a) scaleKeys << QStringLiteral("AXIS") + QString::number(a);
  for (const QString& key : scaleKeys) {
    definitionError_ = PostScaleTextProblem(postFile_, key, ini.Value(kScaling, key));
    if (!definitionError_.isEmpty()) return false;
  }
  for (int a = 0; a < numAxes_; ++a)
    scaleFactor_[static_cast<std::size_t>(a)] = ini.ReadFloat(kScaling, QStringLiteral("AXIS") + QString::number(a), 1);
  spindleScale_ = ini.ReadFloat(kScaling, QStringLiteral("SPINDLE"), 1);
  feedScale_ = ini.ReadFloat(kScaling, QStringLiteral("FEEDRATE"), 1);
  if (!CheckFormats() || !CheckScales()) return false;

  rapidString_ = ini.ReadString(kLinear, QStringLiteral("RAPID"), QStringLiteral("G0 {POSITION}"));
  firstFeedString_ = ini.ReadString(kLinear, QStringLiteral("INITIAL FEED"), QStringLiteral("G1 {POSITION} F{FEEDRATE}"));
  firstFeedStringNoFeed_ = ini.ReadString(kLinear, QStringLiteral("INITIAL FEED NO FEED"), firstFeedString_);
  feedString_ = ini.ReadString(kLinear, QStringLiteral("FEED"), QStringLiteral("{POSITION}"));
  const double plunge = ini.ReadFloat(kLinear, QStringLiteral("PLUNGE FEED PERCENTAGE"), 25);
  plungePercent_ = plunge > 200 ? 200 : plunge < 1 ? 50 : plunge;

  expandArcs_ = ini.ReadFlag(kArcs, QStringLiteral("EXPAND ARCS"));
  arcStepSize_ = ini.ReadFloat(kArcs, QStringLiteral("ARC STEP SIZE"), 0.2);
  if (!(arcStepSize_ >= kMinArcStep)) {
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its ARC STEP SIZE must be at least "
                                      "%2.")
                           .arg(postFile_, FloatToText(kMinArcStep));
    return false;
  }
  planeSwitching_ = ini.ReadFlag(kArcs, QStringLiteral("PLANE SWITCHING"));
  plane01Code_ = ini.ReadString(kArcs, QStringLiteral("PLANE01 CODE"), QStringLiteral("G17"));
  plane02Code_ = ini.ReadString(kArcs, QStringLiteral("PLANE02 CODE"), QStringLiteral("G18"));
  plane12Code_ = ini.ReadString(kArcs, QStringLiteral("PLANE03 CODE"), QStringLiteral("G19"));
  outputCentre_ = ini.ReadFlag(kArcs, QStringLiteral("OUTPUT CENTRE"));
  absoluteCentre_ = ini.ReadFlag(kArcs, QStringLiteral("ABSOLUTE CENTRE"));
  radiusLetter_ = ini.ReadString(kArcs, QStringLiteral("RADIUS LETTER"), QStringLiteral("R"));
  cwMove_ = ini.ReadString(kArcs, QStringLiteral("CW MOVE"), QStringLiteral("G2 {POSITION} {CENTREPOSITION}"));
  ccwMove_ = ini.ReadString(kArcs, QStringLiteral("CCW MOVE"), QStringLiteral("G3 {POSITION} {CENTREPOSITION}"));
  firstCWMove_ = ini.ReadString(kArcs, QStringLiteral("INITIAL CW MOVE"),
                                QStringLiteral("G2 {POSITION} {CENTREPOSITION}  F{FEEDRATE}"));
  firstCWMoveNoFeed_ = ini.ReadString(kArcs, QStringLiteral("INITIAL CW MOVE NO FEED"),
                                      QStringLiteral("G2 {POSITION} {CENTREPOSITION} "));
  firstCCWMove_ = ini.ReadString(kArcs, QStringLiteral("INITIAL CCW MOVE"),
                                 QStringLiteral("G3 {POSITION} {CENTREPOSITION}  F{FEEDRATE}"));
  firstCCWMoveNoFeed_ = ini.ReadString(kArcs, QStringLiteral("INITIAL CCW MOVE NO FEED"),
                                       QStringLiteral("G3 {POSITION} {CENTREPOSITION}"));
  minArcRadius_ = ini.ReadFloat(kArcs, QStringLiteral("MIN ARC RADIUS"), 0.1);
  singleQuadArcs_ = ini.ReadFlag(kArcs, QStringLiteral("SINGLE QUADRANT ARCS"));

  // The separator may hold placeholders: expanded once this definition's own formats are in place, never
  // numbered as a line of the program.
  const bool numbered = std::exchange(useLineNumbers_, false);
  try {
    axisSeparator_ = ExpandLine(ini.ReadString(kAxes, QStringLiteral("AXIS SEPERATOR"), QStringLiteral("{32}")));
  } catch (const TPostFormatError& error) {
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its AXIS SEPERATOR cannot be "
                                      "written (%2).")
                           .arg(postFile_, error.Message());
    return false;
  }
  useLineNumbers_ = numbered;
  return true;
}

// Every format writes the kind of value it is used for, in a field a control's line can hold.
bool TPostProc::CheckFormats() {
  struct Use {
    QString key;
    const TPostFormat* format;
    bool integer;
  };
  std::vector<Use> uses = {{QStringLiteral("TOOL"), &toolFormat_, true},
                           {QStringLiteral("SPINDLE"), &spindleFormat_, false},
                           {QStringLiteral("FEEDRATE"), &feedFormat_, feedFormat_.HasLetterD()},
                           {QStringLiteral("LINENUMBER"), &lineNumberFormat_, true}};
  for (int a = 0; a < numAxes_; ++a) {
    const TPostFormat& format = AxisFormat[static_cast<std::size_t>(a)];
    uses.push_back({QStringLiteral("AXIS") + QString::number(a), &format, format.HasLetterD()});
  }
  for (const Use& use : uses) {
    if (!use.format->Suits(use.integer)) {
      definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its FORMAT STRINGS %2 \"%3\" "
                                        "cannot write %4.")
                             .arg(postFile_, use.key, use.format->Text(),
                                  use.integer ? QStringLiteral("a whole number (%d)") : QStringLiteral("a decimal number (%f)"));
      return false;
    }
    if (use.format->WidestField() > kWidestField) {
      definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its FORMAT STRINGS %2 \"%3\" "
                                        "asks for a field wider than %4 characters.")
                             .arg(postFile_, use.key, use.format->Text())
                             .arg(kWidestField);
      return false;
    }
  }
  return true;
}

// A scale of 0 writes every value as 0; a huge one writes numbers no control reads.
bool TPostProc::CheckScales() {
  std::vector<std::pair<QString, TAxisValue>> scales = {{QStringLiteral("SPINDLE"), spindleScale_},
                                                        {QStringLiteral("FEEDRATE"), feedScale_}};
  for (int a = 0; a < numAxes_; ++a)
    scales.emplace_back(QStringLiteral("AXIS") + QString::number(a), scaleFactor_[static_cast<std::size_t>(a)]);
  for (const auto& [key, scale] : scales) {
    const TAxisValue size = std::fabs(scale);
    if (size >= kSmallestScale && size <= kLargestScale) continue;
    definitionError_ = QStringLiteral("The post processor file %1 cannot be used: its SCALING %2 (%3) must lie "
                                      "between %4 and %5, or their negatives.")
                           .arg(postFile_, key, FloatToText(static_cast<double>(scale)), FloatToText(kSmallestScale),
                                FloatToText(kLargestScale));
    return false;
  }
  return true;
}

TAxisValue TPostProc::AxisValue(const std::vector<TAxisValue>& values, int axis) {
  return axis >= 0 && static_cast<std::size_t>(axis) < values.size() ? values[static_cast<std::size_t>(axis)] : 0;
}

void TPostProc::SetAxisValue(std::vector<TAxisValue>& values, int axis, TAxisValue value) {
  if (axis >= 0 && static_cast<std::size_t>(axis) < values.size()) values[static_cast<std::size_t>(axis)] = value;
}

void TPostProc::SetTool(int tool) {
  if (tool == currentTool_) return;
  currentTool_ = tool;
  OutputToolChange();
  feedRateBeenSet_ = false;
  if (!toolChange_.isEmpty()) std::fill(lastPositions_.begin(), lastPositions_.end(), kUnknownPosition);
}

void TPostProc::SetFeed(TAxisValue feed) {
  if (feed == feed_) return;
  feed_ = feed;
  feedRateBeenSet_ = false;
}

void TPostProc::SetPlungePercent(TAxisValue percent) {
  plungePercent_ = percent > 200 ? 200 : percent < 1 ? 100 : percent;
}

void TPostProc::SetUpdateEvery(int lines) {
  updateEvery_ = lines <= 0 ? 1 : lines;
  updateCounter_ = 1;
}

QString TPostProc::ExpandLine(const QString& lineTemplate) {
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
    if (close < 0) close = size;
    const QString value = GetPlaceholderValue(lineTemplate.mid(i + 1, close - i - 1).toUpper());
    if (value.isEmpty()) line.clear();
    else line.append(value);
    i = close;
  }
  if (useLineNumbers_ && !line.isEmpty()) {
    QString numbered = lineNumberChar_;
    lineNumberFormat_.AppendInteger(numbered, currentLineNumber_);
    numbered.append(u' ');
    numbered.append(line);
    currentLineNumber_ += lineNumberStep_;
    return numbered;
  }
  return line;
}

int TPostProc::PlaceholderAxis(const QString& name) const {
  const auto n = TextToInteger(ExtractIntegerText(name));
  if (!n || *n < 0 || *n >= numAxes_ || static_cast<std::size_t>(*n) >= lastPositions_.size()) return -1;
  return *n;
}

QString TPostProc::GetPlaceholderValue(const QString& name) {
  if (name == u"LINENUM") {
    QString value = lineNumberChar_;
    lineNumberFormat_.AppendInteger(value, currentLineNumber_);
    currentLineNumber_ += lineNumberStep_;
    return value;
  }
  if (name == u"POSITION") return positionString_;
  if (name == u"CENTREPOSITION") return centreString_;
  if (name == u"TOOL") return toolFormat_.Integer(currentTool_);
  if (name == u"SPINDLERPM") return spindleFormat_.Float(speed_ * spindleScale_);
  if (name == u"FEEDRATE") return FormatFeed(feed_);
  // Indexed names outside the definition's axes have no value.
  if (name.contains(u"BILLET")) {
    const int n = PlaceholderAxis(name);
    return n < 0 ? QString() : FormatPlainAxisValue(n, billet_[static_cast<std::size_t>(n)]);
  }
  if (name.startsWith(u"SAFE")) {
    const int n = PlaceholderAxis(name);
    if (n < 0) return {};
    const QString value = FormatAxisValue(n, safe_[static_cast<std::size_t>(n)]);
    lastPositions_[static_cast<std::size_t>(n)] = safe_[static_cast<std::size_t>(n)];
    return value;
  }
  if (name.startsWith(u"FIRSTAXISLETTER")) {
    const int lowest = whichAxes_.Lowest();
    return lowest >= 0 && lowest < numAxes_ ? axesLetters_[static_cast<std::size_t>(lowest)] : QString();
  }
  if (name.startsWith(u"SHIFT")) {
    const int n = PlaceholderAxis(name);
    return n < 0 ? QString() : FormatPlainAxisValue(n, shift_[static_cast<std::size_t>(n)]);
  }
  if (name == u"DATE") return QLocale().toString(Now().date(), QLocale::ShortFormat);
  if (name == u"TIME") return TimeText(Now().time());
  if (name == u"APPLICATION") return appName_;
  if (name == u"SOURCEFILE") return sourceFile_;
  if (name == u"MMINCHCODE") {
    const QString& code = inchMode_ ? inchCode_ : metricCode_;
    if (!code.isEmpty()) return code;
  }
  if (name == u"TOOLDIAM") return QStringLiteral("0");
  if (!std::any_of(name.begin(), name.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
    return QStringLiteral("?");
  const auto n = TextToInteger(ExtractIntegerText(name));
  if (!n) return QStringLiteral("?");
  return QString(QChar(static_cast<char16_t>(((*n % 256) + 256) % 256)));
}

void TPostProc::AppendAxisValue(QString& out, int axis, TAxisValue value) const {
  const auto a = static_cast<std::size_t>(axis);
  TAxisValue w = (value - shift_[a]) * scaleFactor_[a];
  if (inchMode_) w /= 25.4L;
  const TPostFormat& format = AxisFormat[a];
  if (format.HasLetterD()) {
    const float single = static_cast<float>(w);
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

QString TPostProc::FormatPlainAxisValue(int axis, TAxisValue value) const {
  TAxisValue w = value * scaleFactor_[static_cast<std::size_t>(axis)];
  if (inchMode_) w /= 25.4L;
  return AxisFormat[static_cast<std::size_t>(axis)].Float(w);
}

QString TPostProc::FormatFeed(TAxisValue feed) const {
  TAxisValue w = feed * feedScale_;
  if (inchMode_) w /= 25.4L;
  if (feedFormat_.HasLetterD()) {
    const float single = static_cast<float>(w);
    if (!(std::fabs(single) < kLargestRounded)) throw TPostFormatError(feedFormat_.ErrorText());
    return feedFormat_.Integer(std::max(1LL, static_cast<long long>(std::llrint(single))));
  }
  return feedFormat_.Float(w);
}

void TPostProc::ChopSeparator(QString& text) const {
  if (text.size() > 1 && axisSeparator_.size() == 1 && text.back() == axisSeparator_[0]) text.chop(1);
}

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
  if (!addComments_) return;
  const QString opening = ExpandLine(commentChar_);
  // A comment opened by "(" runs to the next ")" on these controls: it is closed, and brackets inside it (a
  // folder's name, say) would end it early or nest, which the controls refuse.
  if (opening.endsWith(u'(')) {
    QString inner = text;
    inner.replace(u'(', u'[').replace(u')', u']');
    OutputLine(opening + inner + u')');
    return;
  }
  OutputLine(opening + text);
}

void TPostProc::BuildPositionString(const TAxisSet& axes, const TAxisPositions& positions) {
  positionString_.clear();
  whichAxes_ = axes;
  if (positions.empty()) return;
  std::size_t k = 0;
  for (int a = 0; a < numAxes_; ++a) {
    const auto i = static_cast<std::size_t>(a);
    if (axes.Contains(a)) {
      const TAxisValue v = k < positions.size() ? positions[k] : positions[0];
      ++k;
      if (modalPositions_ && v == lastPositions_[i]) continue;
      positionString_.append(axesLetters_[i]);
      AppendAxisValue(positionString_, a, v);
      positionString_.append(axisSeparator_);
      lastPositions_[i] = v;
    } else if (!modalPositions_ && lastPositions_[i] != kUnknownPosition) {
      positionString_.append(axesLetters_[i]);
      AppendAxisValue(positionString_, a, lastPositions_[i]);
      positionString_.append(axisSeparator_);
    }
  }
  ChopSeparator(positionString_);
}

void TPostProc::RapidMove(const TAxisSet& axes, const TAxisPositions& positions) {
  BuildPositionString(axes, positions);
  if (positionString_.isEmpty()) return;
  OutputLine(ExpandLine(rapidString_));
  feedRateBeenSet_ = false;
}

void TPostProc::FeedMove(const TAxisSet& axes, const TAxisPositions& positions) {
  BuildPositionString(axes, positions);
  if (positionString_.isEmpty()) return;
  WriteMoveLine(feedString_, firstFeedString_, firstFeedStringNoFeed_);
}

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
    if (OnMessage) OnMessage(kArcStartUnknownMessage);
    return false;
  }
  const auto component = [&](std::size_t i) { return i < normal.size() ? static_cast<float>(normal[i]) : 0.0f; };
  const TVector3f n{component(0), component(1), component(2)};
  TVector3f from{start[0], start[1], start[2]};
  const TVector3f to{end[0], end[1], end[2]};
  const TVector3f about{centre[0], centre[1], centre[2]};
  if (n.Z == 1) from.Z = to.Z;
  if (singleQuadArcs_) {
    TAffineVectorList points;
    SplitArcAtQuadrants(from, to, about, &points, n);
    for (const TVector3f& point : points) {
      OutputArc(from, point, about, n);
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
  if (code.Plane == 999 || expandArcs_ || (code.Plane != 17 && !planeSwitching_) ||
      LeavesArcPlane(code, start, end)) {
    InterpolateArc(start, end, centre, &arcPointList_, arcStepSize_, normal);
    for (const TVector3f& p : arcPointList_) FeedMove(TAxisSet::XYZ(), AxisPositionsXYZ(p.X, p.Y, p.Z));
    return;
  }
  positionString_.clear();
  centreString_.clear();
  const int u = code.Plane == 19 ? 1 : 0;
  const int v = code.Plane == 17 ? 1 : 2;
  const float s[3] = {start.X, start.Y, start.Z}, e[3] = {end.X, end.Y, end.Z}, c[3] = {centre.X, centre.Y, centre.Z};
  const float du = c[u] - s[u], dv = c[v] - s[v];
  const float radius = std::sqrt(du * du + dv * dv);
  if (radius < minArcRadius_) {
    FeedMove(TAxisSet::XYZ(), AxisPositionsXYZ(end.X, end.Y, end.Z));
    return;
  }
  OutputPlaneCode(code.Plane);
  const auto uu = static_cast<std::size_t>(u), vv = static_cast<std::size_t>(v);
  positionString_ = axesLetters_[uu];
  AppendAxisValue(positionString_, u, e[u]);
  positionString_ += axisSeparator_ + axesLetters_[vv];
  AppendAxisValue(positionString_, v, e[v]);
  positionString_ += axisSeparator_;
  if (outputCentre_) {
    // Absolute centres are written in the frame of the end point, datum shift included.
    const TAxisValue cu = absoluteCentre_ ? TAxisValue(c[u]) - shift_[uu] : TAxisValue(du);
    const TAxisValue cv = absoluteCentre_ ? TAxisValue(c[v]) - shift_[vv] : TAxisValue(dv);
    centreString_ = centreLetters_[uu] + FormatPlainAxisValue(u, cu) + axisSeparator_ + centreLetters_[vv] +
                    FormatPlainAxisValue(v, cv) + axisSeparator_;
  } else {
    centreString_ = radiusLetter_ + FormatPlainAxisValue(u, radius) + axisSeparator_;
  }
  lastPositions_[uu] = e[u];
  lastPositions_[vv] = e[v];
  ChopSeparator(positionString_);
  ChopSeparator(centreString_);
  if (code.Direction == 2) WriteMoveLine(cwMove_, firstCWMove_, firstCWMoveNoFeed_);
  else WriteMoveLine(ccwMove_, firstCCWMove_, firstCCWMoveNoFeed_);
}

// The first line after a rapid, a tool or feed change carries the feed word; the first after another kind of
// line starts the move afresh without it.
void TPostProc::WriteMoveLine(const QString& move, const QString& firstMove, const QString& firstMoveNoFeed) {
  if (!feedRateBeenSet_ || lastMoveCode_ != move) {
    OutputLine(ExpandLine(feedRateBeenSet_ ? firstMoveNoFeed : firstMove));
    feedRateBeenSet_ = true;
  } else {
    OutputLine(ExpandLine(move));
  }
  lastMoveCode_ = move;
}

void TPostProc::OutputPlaneCode(int plane) {
  if (plane == lastPlane_) return;
  OutputLine(plane == 18 ? plane02Code_ : plane == 19 ? plane12Code_ : plane01Code_);
  lastPlane_ = plane;
}
