#pragma once
// The machining plans: one plan's parameters, a plan with its computed moves, and the ordered plan list with
// its plan-list file (".mrp", an INI file).

#include <QByteArray>
#include <QString>

#include <optional>

#include "base/AtomicFile.h"
#include "base/IniFile.h"
#include "model/CutterTypes.h"
#include "model/MachiningTypes.h"
#include "model/OwningList.h"

enum class TMachDir : std::uint8_t { mdOneWay, mdBiDir, mdDown, mdUp };
enum class TMachStyle : std::uint8_t { msClimb, msConventional, msBiDir };
enum class TBoundaryStyle : std::uint8_t { bsBillet, bsModel, bsCustom };

inline const QString kDefaultParamsSection = QStringLiteral("DEFAULTPARAMS");

class TMachiningParams {
public:
  QString Description;
  double StepOverMM = 0;
  double StepOverPercent = 0;
  double StepDown = 0;
  double Feed = 0;
  int Speed = 0;
  int Angle = 0;
  double RampInRadius = 0;
  int NumOffsets = 0;
  TVector3f BoundsMin;
  TVector3f BoundsMax;
  double SafeHeight = 0;
  int ToolNum = 0;
  double RestAmount = 0;
  bool AdaptiveStepdown = false;
  TMachDir MachiningDirection = TMachDir::mdOneWay;
  TMachStyle MachiningStyle = TMachStyle::msClimb;
  bool ContactOnly = false;
  bool VerticalStepover = false;
  double AngleLo = 0;
  double AngleHi = 0;
  TBoundaryStyle BoundaryStyle = TBoundaryStyle::bsBillet;

  friend bool operator==(const TMachiningParams&, const TMachiningParams&) = default;

  void SetDefault();
  void Assign(const TMachiningParams& source) { *this = source; }
  void AssignTo(TMachiningParams& dest) const { dest = *this; }

  // A section of an INI (every key), or with `mainIni` the DEFAULTPARAMS section of the main INI (neither the
  // description nor the bounds, which keep their values).
  void LoadFromINI(const IniFile& ini, const QString& section);
  void LoadDefaults(const IniFile& mainIni);
  void SaveToINI(IniFile& ini, const QString& section) const;
  void SaveDefaults(IniFile& mainIni) const;

private:
  void Read(const IniFile& ini, const QString& section, bool withDescriptionAndBounds);
  void Write(IniFile& ini, const QString& section, bool withDescriptionAndBounds) const;
};

// The buttons of a plan in the plan panel, as the list keeps them numbered.
struct TPlanButtons {
  int CheckTag = 0;
  int PlanTag = 0;
  QString CheckCaption;
};

// What a plan's moves were computed from. A plan whose record differs from what the job now gives it holds the
// moves of another cutter, box, model or billet: it is computed again before a program is written from it.
struct TPlanBasis {
  TMachiningType Type = kNewPlanType;
  TMachiningParams Params;   // as the computation left them
  TVector3f BoxMin, BoxMax;  // the box the computation started on
  TCutterTypes ToolType = TCutterTypes::ctUnknown;
  double ToolDiameter = 0;
  double BilletX = 0, BilletY = 0, BilletZ = 0;
  double EntryRampAngle = 0;
  QByteArray Model;  // the digest of the model file the kernel read

  friend bool operator==(const TPlanBasis&, const TPlanBasis&) = default;
};

class TMachiningData {
public:
  TMachiningData() = default;

  TStatus Status = TStatus::stEnabled;
  TMachiningType MachiningType = kNewPlanType;
  std::optional<TPlanButtons> Buttons;  // the panel attaches them after a computation
  TMachiningParams MachiningParams;
  // Set when a computation of the moves finished; cleared with the moves.
  std::optional<TPlanBasis> ComputedFrom;

  int PathCount() const { return pathCount_; }
  const TPathArray& Path() const { return path_; }  // PathCount() moves
  std::size_t Capacity() const { return path_.capacity(); }
  const TCNCMove& Move(int index) const { return path_[static_cast<std::size_t>(index)]; }

  // Appends one move, a rapid of its kind and any other a cut; a full array grows to twice its length (500 the
  // first time).
  void AddMove(const TVector3f& endV, const TVector3f& centreV, const TVector3f& normalV, TCNCMoveType type,
               bool firstPass = false);
  // A contour move of the given kind.
  void AddFeed(const TVector3f& endV, TMoveKind kind);
  // A copy of a move of another plan, its kind kept.
  void AddMove(const TCNCMove& move);
  void ClearPaths();
  // Clears the moves and starts them with the selection of the plan's tool, which carries its feed and speed
  // into the programs: every computation starts a plan this way.
  void StartToolpath();
  void Clear();
  // Exchanges moves, their record, status, type and parameters; each plan keeps its own buttons.
  void SwapFrom(TMachiningData& source);

private:
  TPathArray path_;
  int pathCount_ = 0;
};

class TMachiningList : public TQuarrowList<TMachiningData> {
public:
  TMachiningList() = default;
  ~TMachiningList() override { DestroyAllItems(); }

  void NewItem() override;
  // Frees the plan and renumbers the buttons of the plans after it; CurrentIndex is not changed.
  void DestroyItem(int index) override;
  void DestroyAllItems() { DestroyAll(); }

  // Precondition for both: the list holds a plan.
  TMachiningData& CurrentData() const;
  TMachiningData& GetItemData(int index) const;

  // A missing file leaves the list as it is. Every plan loads as stReCalculate without moves.
  void LoadFrom(const QString& fileName);
  // The same from, and into, an INI held in memory (a project file holds the plan list too).
  void LoadFromIni(const IniFile& ini);
  void SaveToIni(IniFile& ini);
  // Writes the list into the file in one step, keeping its other sections; a refused or failed write is
  // reported and leaves the file as it was.
  FileWriteResult SaveTo(const QString& fileName);
};
