#pragma once
// The tool tables: the tools loaded in the machine and the library of standard tools, both kept in the tool
// file shared with the milling simulator (".MOF", sections "MILL_" + table name and its "_CURRENT").

#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "base/AtomicFile.h"
#include "model/CutterTypes.h"

class IniFile;
class TToolOffsets;

class TToolData {
public:
  using EOffsetDataChanged = std::function<void(TToolData* sender, int index)>;

  explicit TToolData(TToolOffsets* owner = nullptr) : owner_(owner) { Clear(); }

  TCutterTypes ToolType() const { return toolType_; }
  double Length() const { return length_; }
  double Diameter() const { return diameter_; }
  double FluteLength() const { return fluteLength_; }
  const QString& Description() const { return description_; }
  double ToolAngle() const { return toolAngle_; }
  double ZOffset() const { return DoxiOffsets ? ZOffsetDoxi : ZOffsetReal; }

  void SetToolType(TCutterTypes type);
  void SetLength(double value);
  void SetDiameter(double value);
  void SetFluteLength(double value);
  void SetDescription(const QString& value);
  void SetToolAngle(double value);
  void SetZOffset(double value);

  void Clear();
  void CopyFrom(const TToolData* source);
  void SwapFrom(TToolData* source);
  QString GenerateDescription() const;

  double ZOffsetReal = 0;
  double ZOffsetDoxi = 0;
  bool DoxiOffsets = false;
  EOffsetDataChanged OnChange;
  EOffsetDataChanged OnActiveChange;

private:
  void Changed();

  TToolOffsets* owner_;
  TCutterTypes toolType_ = TCutterTypes::ctUnknown;
  double length_ = 0, diameter_ = 0, fluteLength_ = 0;
  QString description_;
  double toolAngle_ = 30;
};

enum class TToolSaveOutcome { Saved, RefusedMainIni, SimulatorRunning, NotWritable, Failed };

struct TToolSaveResult {
  TToolSaveOutcome outcome = TToolSaveOutcome::Saved;
  QString message;  // for the user, empty when saved
  explicit operator bool() const { return outcome == TToolSaveOutcome::Saved; }
};

class TToolOffsets {
public:
  using EOffsetDataChanged = TToolData::EOffsetDataChanged;

  TToolOffsets() = default;
  TToolOffsets(const TToolOffsets&) = delete;
  TToolOffsets& operator=(const TToolOffsets&) = delete;

  int Count() const { return static_cast<int>(tools_.size()); }
  void SetCount(int value);
  int CurrentIndex() const { return currentIndex_; }
  void SetCurrentIndex(int value);
  int LastIndex() const { return lastIndex_; }
  void ToolChangeFailed() { currentIndex_ = lastIndex_; }
  bool DoxiOffsets() const { return doxiOffsets_; }
  void SetDoxiOffsets(bool doxi);
  void SetAllowCountChange(bool allow) { allowCountChange_ = allow; }
  const QString& CurrentFile() const { return currentFile_; }
  int IndexOf(const TToolData* tool) const;

  void NewItem();
  void DestroyItem(int index);
  // 1-based; an index below 1 gives tool 1, above Count the last tool. Precondition: the table holds a tool.
  TToolData& GetItemData(int index) const;
  TToolData& CurrentData() const { return GetItemData(currentIndex_); }

  void LoadFrom(const QString& fileName, const QString& section, bool readActive);
  // Replaces the table's two sections of the file in one atomic step; refused for the main INI, skipped while
  // the simulator runs or when the file may not be written, and each of these is reported.
  TToolSaveResult SaveTo(const QString& fileName, const QString& section);
  // The same two sections in an INI held in memory (a project file, say).
  void ReadFrom(const IniFile& ini, const QString& section, bool readActive);
  void WriteTo(IniFile& ini, const QString& section);
  static bool HasTable(const IniFile& ini, const QString& section);

  // What SaveTo refuses: the main INI's path, and any save while the simulator runs.
  QString MainIniPath;
  std::function<bool()> SimulatorRunning;
  EOffsetDataChanged OnChange;
  EOffsetDataChanged OnActiveChange;
  std::function<void()> OnToolChangeNotify;

private:
  void LoadDefaultTool();

  std::vector<std::unique_ptr<TToolData>> tools_;
  int currentIndex_ = 1;
  int lastIndex_ = 1;
  bool doxiOffsets_ = false;
  bool allowCountChange_ = true;
  QString currentFile_;
};
