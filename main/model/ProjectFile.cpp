#include "model/ProjectFile.h"

#include <QDir>
#include <QFileInfo>

#include <set>

#include "base/ControlsShown.h"
#include "base/MainMessages.h"
#include "base/NumberText.h"
#include "model/ModelFile.h"

namespace {

const QString kPlanListSection = QStringLiteral("MachiningList");
// The job's tools, as a tool file holds a table.
const QString kToolTable = QStringLiteral("PROJECT_TOOLS");

IniFile ProjectIni(const TOptions& options, TMachiningList& plans, TToolOffsets* tools) {
  IniFile ini;
  options.WriteOptionsTo(ini);
  plans.SaveToIni(ini);
  if (tools) tools->WriteTo(ini, kToolTable);
  return ini;
}

// The values a project may hold, in the ranges the window's edits allow: a value past them (a scale of 0 or
// below, a datum or grid spacing no machine works with) would make a program that ignores or mirrors the model.
struct TValueRange {
  const char* section;
  const char* key;
  double min, max;
  bool whole = false;
};
constexpr TValueRange kValueRanges[] = {
    {"MODEL", "SCALE", 1, 3000},           {"UNITS", "ACCURACY", 0, 10},       {"UNITS", "SIMACCURACY", 0, 10},
    {"UNITS", "ARCSTEPSIZE", 0, 100},      {"BILLET", "BILLETX", 0, 2000},     {"BILLET", "BILLETY", 0, 2000},
    {"BILLET", "BILLETZ", 0, 500},         {"BILLET", "DATUMPOSX", -10000, 10000},
    {"BILLET", "DATUMPOSY", -10000, 10000}, {"BILLET", "DATUMPOSZ", -10000, 10000},
    {"MACHINING", "CUTPLANEHEIGHT", -500, 0}, {"MODEL", "MODELZPOS", 0, 500},
    {"MACHINING", "CUTPLANETYPE", 0, 2, true}, {"MODEL", "MODELPOS", 0, 8, true},
    {"MODEL", "PITCHANGLE", -360, 360},    {"MODEL", "TURNANGLE", -360, 360},  {"MODEL", "ROLLANGLE", -360, 360},
};
// Plan counts beyond this are no job's: the list itself is refused before it sizes anything.
constexpr int kMostPlans = 10000;
// Cutter diameters, in millimetres, that a tool table may give.
constexpr double kSmallestTool = 0.01, kLargestTool = 500;

// Each plan's values, in the ranges of the plan dialog's edits; whole numbers where the dialog takes whole
// numbers, so that a tool number or a count never reaches a program rounded or wrapped. A ramp-in radius of 0
// (no lead arc, as the car's plans have) is kept.
struct TPlanValueRange {
  const char* key;
  double min, max;
  bool whole;
  // Above 0, at least this: the edit's smallest step. A feed of 1e-300 was written as F0.
  double leastAboveZero = 0;
};
constexpr TPlanValueRange kPlanValueRanges[] = {
    {"StepOverMM", 0.1, 100, false},   {"StepOverPercent", 0.1, 1000, false}, {"StepDown", 0.1, 100, false},
    {"Feed", 0, 25000, false, 0.001},         {"Speed", 1000, 25000, true},          {"Angle", 0, 360, true},
    {"RampInRadius", 0, 50, false},    {"NumOffsets", 1, 100, true},          {"SafeHeight", 0.1, 500, false},
    {"ToolNum", 1, 9999, true},        {"RestAmount", 0, 1, false},          {"AngleLo", 0, 90, false},
    {"AngleHi", 0, 90, false},         {"MachiningDirection", 0, 3, true},    {"MachiningStyle", 0, 2, true},
    {"BoundaryStyle", 0, 2, true},     {"MinX", -10000, 10000, false},        {"MinY", -10000, 10000, false},
    {"MinZ", -10000, 10000, false},    {"MaxX", -10000, 10000, false},        {"MaxY", -10000, 10000, false},
    {"MaxZ", -10000, 10000, false},
};

bool InRange(const QString& text, double min, double max, bool whole) {
  if (whole) {
    bool ok = false;
    const qlonglong value = text.trimmed().toLongLong(&ok);
    return ok && value >= min && value <= max;
  }
  const std::optional<double> value = TextToFloat(text);
  return value && *value >= min && *value <= max;
}

QString OutOfRangeMessage(const QString& path, const QString& key, const QString& text, double min, double max) {
  return MainMessage(TMainMessage::ProjectValueOutOfRange)
      .arg(path, key, ControlsShown(text), QString::number(min), QString::number(max));
}

QString SectionKey(const QString& section, const QString& key) { return QStringLiteral("[%1] %2").arg(section, key); }

// A saved position places the model on the billet: from its left-front corner, at most the billet's size.
QString PlacementOutOfRange(const IniFile& ini, const QString& path) {
  const QString model = QStringLiteral("MODEL"), billet = QStringLiteral("BILLET");
  if (!ini.ReadBool(model, QStringLiteral("MODELPLACED"), false)) return {};
  const std::pair<const char*, const char*> axes[] = {{"MODELPOSX", "BILLETX"}, {"MODELPOSY", "BILLETY"}};
  for (const auto& [position, size] : axes) {
    const QString key = QString::fromLatin1(position);
    if (!ini.ValueExists(model, key)) continue;
    const double most = TextToFloat(ini.ReadString(billet, QString::fromLatin1(size), {})).value_or(100);
    const QString text = ini.ReadString(model, key, {});
    if (!InRange(text, 0, most, false)) return OutOfRangeMessage(path, SectionKey(model, key), text, 0, most);
  }
  return {};
}

// The plan list: a count the file's plan sections bear out, and a known strategy for each plan.
QString PlanListOutOfRange(const IniFile& ini, const QString& path) {
  const QString list = kPlanListSection, countKey = QStringLiteral("Count");
  const QString countText = ini.ReadString(list, countKey, QStringLiteral("0"));
  if (!InRange(countText, 0, kMostPlans, true))
    return OutOfRangeMessage(path, SectionKey(list, countKey), countText, 0, kMostPlans);
  const int count = countText.trimmed().toInt();
  int held = 0;
  for (const QString& section : ini.Sections())
    if (section.startsWith(QStringLiteral("Params_"), Qt::CaseInsensitive)) ++held;
  for (int n = 1; n <= count; ++n)
    if (!ini.SectionExists(QStringLiteral("Params_%1").arg(n))) held = -1;
  if (held != count)
    return MainMessage(TMainMessage::ProjectPlanCountMismatch).arg(path, ControlsShown(countText)).arg(count);
  for (int n = 1; n <= count; ++n) {
    const QString key = QStringLiteral("Type_%1").arg(n);
    if (!ini.ValueExists(list, key)) continue;
    const QString text = ini.ReadString(list, key, {});
    if (!InRange(text, 0, kMachiningTypeCount - 1, true))
      return OutOfRangeMessage(path, SectionKey(list, key), text, 0, kMachiningTypeCount - 1);
  }
  return {};
}

// The diameter of every tool a plan cuts with; a tool the table holds unset (a new one, 0) but no plan uses is
// no fault of the job.
QString ToolsOutOfRange(const IniFile& ini, const QString& path) {
  const QString section = QStringLiteral("MILL_") + kToolTable;
  std::set<int> used;
  for (const QString& plan : ini.Sections())
    if (plan.startsWith(QStringLiteral("Params_"), Qt::CaseInsensitive))
      used.insert(ini.ReadInteger(plan, QStringLiteral("ToolNum"), 1));
  for (const int tool : used) {
    const QString key = QStringLiteral("%1_DIAMETER").arg(tool);
    if (!ini.ValueExists(section, key)) continue;
    const QString text = ini.ReadString(section, key, {});
    if (!InRange(text, kSmallestTool, kLargestTool, false))
      return OutOfRangeMessage(path, SectionKey(section, key), text, kSmallestTool, kLargestTool);
  }
  // A type the program does not know would be machined as some other cutter.
  for (const int tool : used) {
    const QString key = QStringLiteral("%1_TOOLTYPE").arg(tool);
    if (!ini.ValueExists(section, key)) continue;
    const QString text = ini.ReadString(section, key, {});
    if (!InRange(text, 0, kCutterTypeCount - 1, true))
      return MainMessage(TMainMessage::ProjectToolTypeUnknown)
          .arg(path, SectionKey(section, key), ControlsShown(text))
          .arg(0)
          .arg(kCutterTypeCount - 1);
  }
  return {};
}

QString ValueOutOfRange(const IniFile& ini, const QString& path) {
  for (const TValueRange& r : kValueRanges) {
    const QString section = QString::fromLatin1(r.section), key = QString::fromLatin1(r.key);
    if (!ini.ValueExists(section, key)) continue;
    const QString text = ini.ReadString(section, key, {});
    if (!InRange(text, r.min, r.max, r.whole)) return OutOfRangeMessage(path, SectionKey(section, key), text, r.min, r.max);
  }
  const QString units = QStringLiteral("UNITS");
  if (ini.ValueExists(units, units)) {
    const QString text = ini.ReadString(units, units, {});
    if (text.compare(QStringLiteral("METRIC"), Qt::CaseInsensitive) != 0 &&
        text.compare(QStringLiteral("INCH"), Qt::CaseInsensitive) != 0)
      return MainMessage(TMainMessage::ProjectValueNotAllowed)
          .arg(path, SectionKey(units, units), ControlsShown(text), QStringLiteral("METRIC, INCH"));
  }
  if (const QString wrong = PlacementOutOfRange(ini, path); !wrong.isEmpty()) return wrong;
  if (const QString wrong = PlanListOutOfRange(ini, path); !wrong.isEmpty()) return wrong;
  if (const QString wrong = ToolsOutOfRange(ini, path); !wrong.isEmpty()) return wrong;
  for (const QString& section : ini.Sections()) {
    if (!section.startsWith(QStringLiteral("Params_"), Qt::CaseInsensitive)) continue;
    for (const TPlanValueRange& r : kPlanValueRanges) {
      const QString key = QString::fromLatin1(r.key);
      if (!ini.ValueExists(section, key)) continue;
      const QString text = ini.ReadString(section, key, {});
      if (!InRange(text, r.min, r.max, r.whole))
        return OutOfRangeMessage(path, SectionKey(section, key), text, r.min, r.max);
      if (r.leastAboveZero > 0 && !InRange(text, r.min, 0, false) && !InRange(text, r.leastAboveZero, r.max, false))
        return OutOfRangeMessage(path, SectionKey(section, key), text, r.leastAboveZero, r.max);
    }
  }
  return {};
}

// The lines of the sections the program reads (those it writes into a project) that it cannot read: a value
// written "Feed 1200" would leave the plan at its default feed without a word.
QStringList UnreadLineWarnings(const IniFile& ini, const QString& path, const TOptions& options) {
  IniFile written;
  options.WriteOptionsTo(written);
  const QStringList optionSections = written.Sections();
  QStringList warnings;
  for (const QString& section : ini.Sections()) {
    const bool known = optionSections.contains(section, Qt::CaseInsensitive) ||
                       section.compare(kPlanListSection, Qt::CaseInsensitive) == 0 ||
                       section.startsWith(QStringLiteral("Params_"), Qt::CaseInsensitive) ||
                       section.compare(QStringLiteral("MILL_") + kToolTable, Qt::CaseInsensitive) == 0;
    if (!known) continue;
    for (const QString& line : ini.UnreadLines(section))
      warnings << MainMessage(TMainMessage::ProjectLineNotRead).arg(path, section, ControlsShown(line));
  }
  return warnings;
}

}  // namespace

TProjectResult WriteProjectFile(const QString& path, const TOptions& options, TMachiningList& plans,
                                TToolOffsets* tools) {
  IniFile ini = ProjectIni(options, plans, tools);
  ini.SetFileName(path);
  const FileWriteResult written = ini.UpdateFile();
  if (!written) return {false, MainMessage(TMainMessage::ProjectNotWritten).arg(path, written.error)};
  return {};
}

TProjectResult ReadProjectFile(const QString& path, TOptions& options, TMachiningList& plans, QStringList* warnings) {
  if (!QFileInfo(path).isFile()) return {false, MainMessage(TMainMessage::ProjectNotFound).arg(path)};
  IniFile ini;
  if (!ini.Load(path) || !ini.SectionExists(kPlanListSection))
    return {false, MainMessage(TMainMessage::ProjectNotRead).arg(path)};
  if (const QString wrong = ValueOutOfRange(ini, path); !wrong.isEmpty()) return {false, wrong};
  if (warnings) *warnings = UnreadLineWarnings(ini, path, options);
  options.LoadOptionsFrom(ini);
  options.SetLastFileUsed(ProjectModelPath(options.LastFileUsed(), path));
  options.SetLastBMPUsed(ProjectModelPath(options.LastBMPUsed(), path));
  // The project just opened names the batch output, not the project the file was saved from.
  options.SetLastProjectFile(QFileInfo(path).absoluteFilePath());
  plans.LoadFromIni(ini);
  return {};
}

bool ReadProjectPlans(const QString& path, TMachiningList& plans) {
  IniFile ini;
  if (!ini.Load(path) || !ini.SectionExists(kPlanListSection)) return false;
  plans.LoadFromIni(ini);
  return true;
}

QByteArray ProjectFileBytes(const TOptions& options, TMachiningList& plans, TToolOffsets* tools) {
  return ProjectIni(options, plans, tools).ToBytes();
}

bool ReadProjectTools(const QString& path, TToolOffsets& tools) {
  IniFile ini;
  if (!ini.Load(path) || !TToolOffsets::HasTable(ini, kToolTable)) return false;
  tools.ReadFrom(ini, kToolTable, true);
  return true;
}

bool ProjectKeepsPostByNumber(const QString& path) {
  IniFile ini;
  const QString files = QStringLiteral("FILES");
  return ini.Load(path) && ini.ValueExists(files, QStringLiteral("LASTPOSTINDEX")) &&
         !ini.ValueExists(files, QStringLiteral("LASTPOSTNAME"));
}

bool IsProjectFile(const QString& path) {
  const QString suffix = QFileInfo(path).suffix().toUpper();
  return suffix == QStringLiteral("MKJ") || suffix == QStringLiteral("MK3");
}

QString ProjectFileWithExtension(const QString& path) {
  if (path.isEmpty() || !QFileInfo(path).suffix().isEmpty()) return path;
  return path + QStringLiteral(".MKJ");
}

QString ProposedProjectFileName(const QString& jobProject, const TOptions& options) {
  if (!jobProject.isEmpty()) return jobProject;
  const QString& file = options.LastFileWasBMP ? options.LastBMPUsed() : options.LastFileUsed();
  if (file.isEmpty()) return {};
  return ExtractFilePath(file) + QFileInfo(file).completeBaseName() + QStringLiteral(".MKJ");
}

QString ProjectDialogFolder(const TOptions& options) {
  return options.LastProjectDir().isEmpty() ? options.LastOpenDirectory() : options.LastProjectDir();
}
