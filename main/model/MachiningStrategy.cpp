/*
 * Keeps the list of machining plans: each plan's parameters, its toolpath moves and its buttons,
 * and the INI form of the list. One pair, Read and Write, serves both a plan's own section and the
 * program's default parameters, with a flag that leaves out the description and bounds. The file
 * holds no moves, so loaded plans are marked for recalculation. The list counts its plans from 1,
 * while the container underneath counts from 0.
 */
#include "model/MachiningStrategy.h"
#include "base/MainMessages.h"

#include <QFileInfo>

#include "base/GeneralUtils.h"

namespace {

// Turns a number from a file into an enumerator; anything outside 0 to count - 1 gives the
// fallback, so 7 with a count of 4 is not cast. The count passed in must grow when an enumerator
// is added.
template <class Enum>
Enum EnumFrom(int ordinal, Enum fallback, int count) {
  return ordinal >= 0 && ordinal < count ? static_cast<Enum>(ordinal) : fallback;
}

}  // namespace

// Read repeats these numbers as its fallbacks, except the lower Z bound, -20 here and -50 there; a
// changed default has to be changed in both.
void TMachiningParams::SetDefault() {
  Description = QStringLiteral("Default machining cycle");
  StepOverMM = 1;
  StepOverPercent = 20;
  StepDown = 5;
  Feed = 2000;
  Speed = 3000;
  Angle = 0;
  RampInRadius = 3;
  NumOffsets = 5;
  BoundsMin = {0, 0, -20};
  BoundsMax = {100, 100, 0};
  SafeHeight = 5;
  ToolNum = 1;
  RestAmount = 0;
  AdaptiveStepdown = true;
  MachiningDirection = TMachDir::mdBiDir;
  MachiningStyle = TMachStyle::msBiDir;
  ContactOnly = false;
  VerticalStepover = true;
  AngleLo = 0;
  AngleHi = 90;
  BoundaryStyle = TBoundaryStyle::bsModel;
}

void TMachiningParams::Read(const IniFile& ini, const QString& s, bool withDescriptionAndBounds) {
  // Without the flag the description and the bounds keep what the object already holds.
  if (withDescriptionAndBounds) Description = ini.ReadString(s, QStringLiteral("Description"), QStringLiteral("None"));
  StepOverMM = ini.ReadFloat(s, QStringLiteral("StepOverMM"), 1);
  StepOverPercent = ini.ReadFloat(s, QStringLiteral("StepOverPercent"), 20);
  StepDown = ini.ReadFloat(s, QStringLiteral("StepDown"), 5);
  Feed = ini.ReadFloat(s, QStringLiteral("Feed"), 2000);
  Speed = ini.ReadInteger(s, QStringLiteral("Speed"), 3000);
  Angle = ini.ReadInteger(s, QStringLiteral("Angle"), 0);
  RampInRadius = ini.ReadFloat(s, QStringLiteral("RampInRadius"), 3);
  NumOffsets = ini.ReadInteger(s, QStringLiteral("NumOffsets"), 5);
  if (withDescriptionAndBounds) {
    BoundsMin.X = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MinX"), 0));
    BoundsMin.Y = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MinY"), 0));
    BoundsMin.Z = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MinZ"), -50));
    BoundsMax.X = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MaxX"), 100));
    BoundsMax.Y = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MaxY"), 100));
    BoundsMax.Z = static_cast<float>(ini.ReadFloat(s, QStringLiteral("MaxZ"), 0));
  }
  SafeHeight = ini.ReadFloat(s, QStringLiteral("SafeHeight"), 5);
  ToolNum = ini.ReadInteger(s, QStringLiteral("ToolNum"), 1);
  RestAmount = ini.ReadFloat(s, QStringLiteral("RestAmount"), 0);
  AdaptiveStepdown = ini.ReadBool(s, QStringLiteral("AdaptiveStepdown"), true);
  // A missing key takes the ordinal given in the call, an ordinal out of range the named
  // enumerator.
  MachiningDirection = EnumFrom(ini.ReadInteger(s, QStringLiteral("MachiningDirection"), 1), TMachDir::mdBiDir, 4);
  MachiningStyle = EnumFrom(ini.ReadInteger(s, QStringLiteral("MachiningStyle"), 2), TMachStyle::msBiDir, 3);
  ContactOnly = ini.ReadBool(s, QStringLiteral("ContactOnly"), false);
  VerticalStepover = ini.ReadBool(s, QStringLiteral("VerticalStepover"), true);
  AngleLo = ini.ReadFloat(s, QStringLiteral("AngleLo"), 0);
  AngleHi = ini.ReadFloat(s, QStringLiteral("AngleHi"), 90);
  BoundaryStyle = EnumFrom(ini.ReadInteger(s, QStringLiteral("BoundaryStyle"), 1), TBoundaryStyle::bsModel, 3);
}

void TMachiningParams::Write(IniFile& ini, const QString& s, bool withDescriptionAndBounds) const {
  if (withDescriptionAndBounds) ini.WriteString(s, QStringLiteral("Description"), Description);
  ini.WriteFloat(s, QStringLiteral("StepOverMM"), StepOverMM);
  ini.WriteFloat(s, QStringLiteral("StepOverPercent"), StepOverPercent);
  ini.WriteFloat(s, QStringLiteral("StepDown"), StepDown);
  ini.WriteFloat(s, QStringLiteral("Feed"), Feed);
  ini.WriteInteger(s, QStringLiteral("Speed"), Speed);
  ini.WriteInteger(s, QStringLiteral("Angle"), Angle);
  ini.WriteFloat(s, QStringLiteral("RampInRadius"), RampInRadius);
  ini.WriteInteger(s, QStringLiteral("NumOffsets"), NumOffsets);
  if (withDescriptionAndBounds) {
    ini.WriteFloat(s, QStringLiteral("MinX"), BoundsMin.X);
    ini.WriteFloat(s, QStringLiteral("MinY"), BoundsMin.Y);
    ini.WriteFloat(s, QStringLiteral("MinZ"), BoundsMin.Z);
    ini.WriteFloat(s, QStringLiteral("MaxX"), BoundsMax.X);
    ini.WriteFloat(s, QStringLiteral("MaxY"), BoundsMax.Y);
    ini.WriteFloat(s, QStringLiteral("MaxZ"), BoundsMax.Z);
  }
  ini.WriteFloat(s, QStringLiteral("SafeHeight"), SafeHeight);
  ini.WriteInteger(s, QStringLiteral("ToolNum"), ToolNum);
  ini.WriteFloat(s, QStringLiteral("RestAmount"), RestAmount);
  ini.WriteBool(s, QStringLiteral("AdaptiveStepdown"), AdaptiveStepdown);
  // The enumerations are stored as ordinals, so reordering their enumerators would change the
  // meaning of saved files.
  ini.WriteInteger(s, QStringLiteral("MachiningDirection"), static_cast<int>(MachiningDirection));
  ini.WriteInteger(s, QStringLiteral("MachiningStyle"), static_cast<int>(MachiningStyle));
  ini.WriteBool(s, QStringLiteral("ContactOnly"), ContactOnly);
  ini.WriteBool(s, QStringLiteral("VerticalStepover"), VerticalStepover);
  ini.WriteFloat(s, QStringLiteral("AngleLo"), AngleLo);
  ini.WriteFloat(s, QStringLiteral("AngleHi"), AngleHi);
  ini.WriteInteger(s, QStringLiteral("BoundaryStyle"), static_cast<int>(BoundaryStyle));
}

void TMachiningParams::LoadFromINI(const IniFile& ini, const QString& section) { Read(ini, section, true); }
void TMachiningParams::LoadDefaults(const IniFile& mainIni) { Read(mainIni, kDefaultParamsSection, false); }
void TMachiningParams::SaveToINI(IniFile& ini, const QString& section) const { Write(ini, section, true); }
void TMachiningParams::SaveDefaults(IniFile& mainIni) const { Write(mainIni, kDefaultParamsSection, false); }

// AddFeed, StartToolpath and the overload for a whole move all come through here, which keeps
// pathCount_ in step with path_. The capacity is asked to go 500, 1000, 2000, and a move is a Cut
// unless its type is cncRapid.
void TMachiningData::AddMove(const TVector3f& endV, const TVector3f& centreV, const TVector3f& normalV,
                             TCNCMoveType type, bool) {
  // Room is reserved, not filled: a doubling then neither clears the new half nor touches its pages.
  if (path_.size() == path_.capacity()) path_.reserve(path_.empty() ? 500 : path_.capacity() * 2);
  path_.push_back({endV, centreV, normalV, type, false,
                   type == TCNCMoveType::cncRapid ? TMoveKind::Rapid : TMoveKind::Cut});
  ++pathCount_;
}

void TMachiningData::AddFeed(const TVector3f& endV, TMoveKind kind) {
  AddMove(endV, {}, {}, TCNCMoveType::cncContourMove);
  // AddMove has just marked the move as Cut, so the wanted kind is set afterwards.
  path_.Back().Kind = kind;
}

void TMachiningData::AddMove(const TCNCMove& move) {
  AddMove(move.EndV, move.CentreV, move.NormalV, move.CNCMovetype);
  path_.Back().Kind = move.Kind;
}

void TMachiningData::ClearPaths() {
  path_ = {};
  pathCount_ = 0;
  // ComputedFrom goes with the path, so that it does not outlast the moves it belongs to.
  ComputedFrom.reset();
}

// The tool number travels as the X of the first move: tool 3 gives the end point (3, 0, 0). Code
// that walks the path must look at the move type before it takes EndV for a position, and ToolNum
// must be set before this call.
void TMachiningData::StartToolpath() {
  ClearPaths();
  AddMove({static_cast<float>(MachiningParams.ToolNum), 0, 0}, {}, {}, TCNCMoveType::cncSelectTool);
}

void TMachiningData::Clear() {
  ClearPaths();
  Buttons.reset();
  // This restores the member initialisers, not the values of SetDefault; Status and MachiningType
  // are left as they are.
  MachiningParams = {};
}

// `source` receives the old contents. Buttons is left out, so each plan keeps its own while path,
// parameters and status change places.
void TMachiningData::SwapFrom(TMachiningData& source) {
  std::swap(path_, source.path_);
  std::swap(pathCount_, source.pathCount_);
  std::swap(Status, source.Status);
  std::swap(MachiningType, source.MachiningType);
  std::swap(MachiningParams, source.MachiningParams);
  std::swap(ComputedFrom, source.ComputedFrom);
}

void TMachiningList::NewItem() {
  auto plan = std::make_unique<TMachiningData>();
  plan->MachiningParams.SetDefault();
  plan->MachiningType = kNewPlanType;
  plan->Status = TStatus::stEnabled;
  items_.push_back(std::move(plan));
}

// The plans after the removed one move down by one, and their button tags and captions must
// follow. Removing plan 2 of 4 makes the old plans 3 and 4 the new 2 and 3, which is the range the
// loop walks. An index outside 1 to Count() is ignored.
void TMachiningList::DestroyItem(int index) {
  if (index < 1 || index > Count()) return;
  items_[static_cast<std::size_t>(index - 1)]->Clear();
  items_.erase(items_.begin() + (index - 1));
  for (int i = index; i <= Count(); ++i) {
    std::optional<TPlanButtons>& buttons = ItemAt(i)->Buttons;
    if (!buttons) continue;
    --buttons->CheckTag;
    --buttons->PlanTag;
    buttons->CheckCaption = QString::number(buttons->CheckTag);
  }
}

// An index out of range on either side means plan 1, so the list must hold at least one plan.
TMachiningData& TMachiningList::CurrentData() const {
  return *ItemAt(CurrentIndex() > Count() || CurrentIndex() < 1 ? 1 : CurrentIndex());
}

// Unlike CurrentData, an index that is too high gives the last plan: of 4 plans, 0 gives the first
// and 9 the fourth.
TMachiningData& TMachiningList::GetItemData(int index) const {
  return *ItemAt(index < 1 ? 1 : std::min(index, Count()));
}

void TMachiningList::LoadFrom(const QString& fileName) {
  if (!QFileInfo(fileName).isFile()) return;
  currentFile_ = fileName;
  LoadFromIni(IniFile(fileName));
}

void TMachiningList::LoadFromIni(const IniFile& ini) {
  DestroyAllItems();
  const int count = ini.ReadInteger(QStringLiteral("MachiningList"), QStringLiteral("Count"), 0);
  // A count is believed only as far as the file holds keys and sections that could describe its plans.
  const auto held = ini.ReadSection(QStringLiteral("MachiningList")).size() + ini.Sections().size();
  // A saved list of n plans has n + 1 keys in this section, so its own count passes unchanged,
  // while a Count of 1000000 in a file with two keys here and two sections is cut to 4.
  SetCount(std::clamp(count, 0, static_cast<int>(held)));
  for (int n = 1; n <= Count(); ++n) {
    const int type = ini.ReadInteger(QStringLiteral("MachiningList"), QStringLiteral("Type_%1").arg(n),
                                     static_cast<int>(kNewPlanType));
    ItemAt(n)->MachiningType = EnumFrom(type, kNewPlanType, kMachiningTypeCount);
    ItemAt(n)->Status = TStatus::stReCalculate;
  }
  for (int n = 1; n <= Count(); ++n) ItemAt(n)->MachiningParams.LoadFromINI(ini, QStringLiteral("Params_%1").arg(n));
}

FileWriteResult TMachiningList::SaveTo(const QString& fileName) {
  // Refused before currentFile_ changes, so the list still belongs to its earlier file.
  if (!IsDriveWritable(fileName))
    return {false, MainMessage(TMainMessage::PlanListNotWritable).arg(fileName)};
  currentFile_ = fileName;
  IniFile ini(fileName);
  SaveToIni(ini);
  return ini.UpdateFile();
}

void TMachiningList::SaveToIni(IniFile& ini) {
  // Erased first, or a list shortened from 5 plans to 3 would leave Type_4 and Type_5 behind.
  ini.EraseSection(QStringLiteral("MachiningList"));
  ini.WriteInteger(QStringLiteral("MachiningList"), QStringLiteral("Count"), Count());
  for (int n = 1; n <= Count(); ++n)
    ini.WriteInteger(QStringLiteral("MachiningList"), QStringLiteral("Type_%1").arg(n),
                     static_cast<int>(ItemAt(n)->MachiningType));
  for (int n = 1; n <= Count(); ++n) ItemAt(n)->MachiningParams.SaveToINI(ini, QStringLiteral("Params_%1").arg(n));
}
