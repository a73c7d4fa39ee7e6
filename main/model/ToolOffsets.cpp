/*
 * Keeps a table of cutting tools, numbered from 1, and moves it to and from INI sections. A change
 * made through a tool's setter is reported with the tool's number. LoadFrom leads to ReadFrom,
 * which rebuilds or clears the tools, fills them and then settles the current number. SaveTo
 * passes its refusals first, then WriteTo fills the INI and UpdateFile writes it out. Both
 * directions rely on eight keys per tool, because the number of tools is worked out from the key
 * count.
 */
#include "model/ToolOffsets.h"
#include "base/MainMessages.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

#include "base/GeneralUtils.h"
#include "base/IniFile.h"

// The index handed out is 1-based; 0 means that the tool has no owner or is not in its owner's
// table.
void TToolData::Changed() {
  if (OnChange) OnChange(this, owner_ ? owner_->IndexOf(this) : 0);
}

// Numbers from kCutterTypeCount up become ctUnknown, because GenerateDescription uses the type as
// an index into the name table.
void TToolData::SetToolType(TCutterTypes type) {
  toolType_ = static_cast<int>(type) < kCutterTypeCount ? type : TCutterTypes::ctUnknown;
  Changed();
}
void TToolData::SetLength(double value) {
  length_ = value;
  Changed();
}
void TToolData::SetDiameter(double value) {
  diameter_ = value;
  Changed();
}
void TToolData::SetFluteLength(double value) {
  fluteLength_ = value;
  Changed();
}
void TToolData::SetDescription(const QString& value) {
  description_ = value;
  Changed();
}
void TToolData::SetToolAngle(double value) {
  toolAngle_ = value;
  Changed();
}
void TToolData::SetZOffset(double value) {
  (DoxiOffsets ? ZOffsetDoxi : ZOffsetReal) = value;
  Changed();
}

// Both offsets are zeroed directly, since SetZOffset reaches only the one DoxiOffsets selects. The
// constructor runs this before a handler is set, so a new tool starts silently.
void TToolData::Clear() {
  ZOffsetDoxi = ZOffsetReal = 0;
  SetZOffset(0);
  SetLength(0);
  SetDiameter(0);
  SetFluteLength(0);
  SetToolAngle(30);
  SetToolType(TCutterTypes::ctUnknown);
  SetDescription({});
}

// Copies the tool's data but not its owner, handlers or DoxiOffsets, so the target stays wired to
// its own table. A null source changes nothing.
void TToolData::CopyFrom(const TToolData* source) {
  if (!source) return;
  ZOffsetDoxi = source->ZOffsetDoxi;
  ZOffsetReal = source->ZOffsetReal;
  SetLength(source->length_);
  SetDiameter(source->diameter_);
  SetFluteLength(source->fluteLength_);
  SetToolType(source->toolType_);
  SetDescription(source->description_);
  SetToolAngle(source->toolAngle_);
}

// Exchanges contents, not objects: both tools keep their place and address. The temporary has no
// handler, so filling it reports nothing.
void TToolData::SwapFrom(TToolData* source) {
  if (!source) return;
  TToolData temporary;
  temporary.CopyFrom(this);
  CopyFrom(source);
  source->CopyFrom(&temporary);
}

QString TToolData::GenerateDescription() const { return TCutterTypeNames[static_cast<std::size_t>(toolType_)]; }

void TToolOffsets::SetCount(int value) {
  if (value == Count() || !allowCountChange_ || value < 0) return;
  while (Count() < value) NewItem();
  while (Count() > value) DestroyItem(Count());
}

void TToolOffsets::SetCurrentIndex(int value) {
  // Recorded even when the number then stays the same, so ToolChangeFailed goes back to the number
  // held before the latest call.
  lastIndex_ = currentIndex_;
  const int clamped = value < 1 ? 1 : std::min(value, Count());
  if (clamped == currentIndex_) return;
  currentIndex_ = clamped;
  if (OnActiveChange) OnActiveChange(nullptr, clamped);
}

void TToolOffsets::SetDoxiOffsets(bool doxi) {
  doxiOffsets_ = doxi;
  for (auto& tool : tools_) tool->DoxiOffsets = doxi;
}

int TToolOffsets::IndexOf(const TToolData* tool) const {
  for (int i = 0; i < Count(); ++i)
    if (tools_[static_cast<std::size_t>(i)].get() == tool) return i + 1;
  return 0;
}

void TToolOffsets::NewItem() {
  tools_.push_back(std::make_unique<TToolData>(this));
  TToolData& tool = *tools_.back();
  tool.DoxiOffsets = doxiOffsets_;
  tool.OnChange = OnChange;
  tool.OnActiveChange = OnActiveChange;
  tool.SetToolType(TCutterTypes::ctUnknown);
  tool.SetLength(50);
  tool.SetFluteLength(40);
}

void TToolOffsets::DestroyItem(int index) {
  if (index < 1 || index > Count()) return;
  tools_.erase(tools_.begin() + (index - 1));
  // The current number follows its tool when an earlier one goes, and never points past the last tool.
  if (index < currentIndex_) --currentIndex_;
  // If the current tool itself goes, its number passes to the next tool, or to the new last one.
  // The upper bound of at least 1 keeps the clamp's limits in order for an empty table.
  currentIndex_ = std::clamp(currentIndex_, 1, std::max(Count(), 1));
}

TToolData& TToolOffsets::GetItemData(int index) const {
  return *tools_[static_cast<std::size_t>((index < 1 ? 1 : std::min(index, Count())) - 1)];
}

void TToolOffsets::LoadDefaultTool() {
  allowCountChange_ = true;
  SetCount(1);
  TToolData& tool = GetItemData(1);
  tool.ZOffsetDoxi = 0;
  tool.ZOffsetReal = 0;
  tool.SetLength(50);
  tool.SetDiameter(6);
  tool.SetFluteLength(40);
  tool.SetToolType(TCutterTypes::ctBallNose);
  tool.SetDescription(QStringLiteral("6mm Ball Nose (Default)"));
}

void TToolOffsets::LoadFrom(const QString& fileName, const QString& section, bool readActive) {
  currentFile_ = fileName;
  if (!QFileInfo(fileName).isFile()) {
    LoadDefaultTool();
    return;
  }
  ReadFrom(IniFile(fileName), section, readActive);
}

bool TToolOffsets::HasTable(const IniFile& ini, const QString& section) {
  return ini.ReadSection(QStringLiteral("MILL_") + section).size() >= 8;
}

void TToolOffsets::ReadFrom(const IniFile& ini, const QString& section, bool readActive) {
  // Kept because falling back to the default tool can shrink a locked table and move the current
  // number.
  const int remembered = currentIndex_;
  const QString s = QStringLiteral("MILL_") + section;
  const qsizetype keys = ini.ReadSection(s).size();
  // An unlocked table destroys its tools, so references obtained from GetItemData before a reload
  // are dead afterwards; a locked one keeps the objects and empties them.
  if (allowCountChange_) tools_.clear();
  else
    for (auto& tool : tools_) tool->Clear();
  if (keys < 8) {
    LoadDefaultTool();
  } else {
    // An incomplete last set of keys adds no tool: 19 keys make 2 tools.
    SetCount(static_cast<int>(keys / 8));
    const int n = static_cast<int>(keys / 8);
    for (int i = 1; i <= n; ++i) {
      TToolData& tool = GetItemData(i);
      const QString p = QString::number(i);
      tool.ZOffsetDoxi = ini.ReadFloat(s, p + QStringLiteral("_ZOFFSETDOXI"), 0);
      tool.ZOffsetReal = ini.ReadFloat(s, p + QStringLiteral("_ZOFFSETREAL"), 0);
      tool.SetLength(ini.ReadFloat(s, p + QStringLiteral("_LENGTH"), 50));
      tool.SetDiameter(ini.ReadFloat(s, p + QStringLiteral("_DIAMETER"), 6));
      tool.SetFluteLength(ini.ReadFloat(s, p + QStringLiteral("_FLUTELENGTH"), 35));
      const int type = ini.ReadInteger(s, p + QStringLiteral("_TOOLTYPE"), 2);
      tool.SetToolType(type >= 0 && type < kCutterTypeCount ? static_cast<TCutterTypes>(type) : TCutterTypes::ctUnknown);
      tool.SetDescription(ini.ReadString(s, p + QStringLiteral("_DESCRIPTION"), {}));
      double angle = ini.ReadFloat(s, p + QStringLiteral("_TOOLANGLE"), 0);
      // A missing or zero angle is worked out from diameter and flute length, so both must be read
      // first. Diameter 6 and flute length 35 give 2 * atan(3 / 35) = 9.798 degrees, rounded to
      // thousandths.
      if (angle == 0) {
        const double degrees = 2 * std::atan2(tool.Diameter() / 2, tool.FluteLength()) * 180 / 3.14159265358979323846;
        angle = std::nearbyint(degrees * 1000) / 1000;
      }
      tool.SetToolAngle(angle);
    }
  }
  // Runs after the tools are in, because SetCurrentIndex limits the number by the new count.
  SetCurrentIndex(readActive ? ini.ReadInteger(s + QStringLiteral("_CURRENT"), QStringLiteral("CURRENT_ACTIVE"), 1)
                             : remembered);
}

TToolSaveResult TToolOffsets::SaveTo(const QString& fileName, const QString& section) {
  if (!MainIniPath.isEmpty() && fileName == MainIniPath)
    return {TToolSaveOutcome::RefusedMainIni,
            MainMessage(TMainMessage::ToolsToMainIni).arg(fileName)};
  if (SimulatorRunning && SimulatorRunning())
    return {TToolSaveOutcome::SimulatorRunning,
            MainMessage(TMainMessage::ToolsWhileSimulatorRuns).arg(fileName)};
  if (!CanWriteToFile(fileName))
    return {TToolSaveOutcome::NotWritable, MainMessage(TMainMessage::ToolsNotWritable).arg(fileName)};
  IniFile ini(fileName);
  if (Count() > 0) currentFile_ = fileName;
  WriteTo(ini, section);
  const FileWriteResult written = ini.UpdateFile();
  if (!written) return {TToolSaveOutcome::Failed, written.error};
  return {};
}

void TToolOffsets::WriteTo(IniFile& ini, const QString& section) {
  const QString s = QStringLiteral("MILL_") + section;
  // Keys of tools since removed must go, or ReadFrom would count them: a table cut from 3 tools to
  // 2 would still have 24 keys.
  ini.EraseSection(s);
  for (int i = 1; i <= Count(); ++i) {
    TToolData& tool = GetItemData(i);
    // The snapped values go back into the table too, so that memory and file agree.
    tool.ZOffsetDoxi = SnapToZero(tool.ZOffsetDoxi);
    tool.ZOffsetReal = SnapToZero(tool.ZOffsetReal);
    tool.SetLength(SnapToZero(tool.Length()));
    tool.SetDiameter(SnapToZero(tool.Diameter()));
    tool.SetFluteLength(SnapToZero(tool.FluteLength()));
    const QString p = QString::number(i);
    ini.WriteFloat(s, p + QStringLiteral("_ZOFFSETDOXI"), tool.ZOffsetDoxi);
    ini.WriteFloat(s, p + QStringLiteral("_ZOFFSETREAL"), tool.ZOffsetReal);
    ini.WriteFloat(s, p + QStringLiteral("_LENGTH"), tool.Length());
    ini.WriteFloat(s, p + QStringLiteral("_DIAMETER"), tool.Diameter());
    ini.WriteFloat(s, p + QStringLiteral("_FLUTELENGTH"), tool.FluteLength());
    ini.WriteInteger(s, p + QStringLiteral("_TOOLTYPE"), static_cast<int>(tool.ToolType()));
    ini.WriteString(s, p + QStringLiteral("_DESCRIPTION"), tool.Description());
    ini.WriteFloat(s, p + QStringLiteral("_TOOLANGLE"), tool.ToolAngle());
  }
  // Kept in a section of its own, so that the table's section holds eight keys a tool and nothing
  // else.
  ini.WriteInteger(s + QStringLiteral("_CURRENT"), QStringLiteral("CURRENT_ACTIVE"), currentIndex_);
}
