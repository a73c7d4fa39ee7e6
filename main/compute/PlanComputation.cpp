/*
 * Computes one plan's toolpath by writing macro files and running the kernel on them. RunPlan
 * checks the plan, writes the model, has the macros built and runs the last one; strategies with
 * several runs do the earlier ones themselves. During a run the kernel calls back with lines,
 * arcs, progress and status, which add moves to plan_ or end it through CancelPlan. Failure is
 * carried by planOK_, and plan_ becomes null once a plan has been removed, so both are tested
 * after a run. A finished path has its rapids guarded and its basis recorded.
 */
#include "compute/PlanComputation.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "base/GeneralUtils.h"
#include "base/MainMessages.h"
#include "compute/EscapeKeyFilter.h"
#include "compute/PlanRefusals.h"
#include "compute/ProgramSize.h"
#include "compute/StrategyTable.h"
#include "geometry/StockEntries.h"

namespace {

// For a unit normal this allows a tilt of about 0.8 degrees from the axis.
constexpr double kAlongAxis = 0.9999;
// A rapid that would meet stock stops at least this far above it, whatever the plan's safe height: the stock
// is known to a grid, not exactly.
constexpr double kLeastRapidClearance = 0.5;
// Exactly this many levels are still accepted; more are refused before a macro is written.
constexpr int kMostRoughingLevels = 1000;

TVector3f Single(const TKernelPoint& p) {
  return {static_cast<float>(p.X), static_cast<float>(p.Y), static_cast<float>(p.Z)};
}

// A digest of the whole file, by which a changed model is told from the one a plan was computed
// on. It is empty when the file cannot be opened or read.
QByteArray FileDigest(const QString& fileName) {
  QFile file(fileName);
  QCryptographicHash digest(QCryptographicHash::Sha1);
  if (!file.open(QIODevice::ReadOnly) || !digest.addData(&file)) return {};
  return digest.result();
}

// A status without a case, 104 among them, gives an empty text, and ShowKernelError then leaves
// the message to CancelPlan.
QString KernelErrorText(int status) {
  switch (status) {
    case 101: return MainMessage(TMainMessage::ToolpathFailedParameters);
    case 102: return MainMessage(TMainMessage::ToolpathFailedFileAccess);
    case 103: return MainMessage(TMainMessage::ToolpathFailedBadData);
    case 105: return MainMessage(TMainMessage::ToolpathFailedInternal);
    default: return {};
  }
}

}  // namespace

TPlanComputation::TPlanComputation(KernelEntryFunction entry, TMachiningList& list, TToolOffsets& tools,
                                   TComputationHost& host)
    : run_(entry), list_(list), tools_(tools), host_(host),
      outputFolder_(std::make_unique<TRunFolder>()) {}

QString TPlanComputation::OutputPath() const { return outputFolder_->Path(); }

// X and Y are held to the plan's bounds only in BitmapMode: with bounds 0 to 50, 50.2 becomes 50
// there and stays 50.2 otherwise.
float TPlanComputation::ClampX(float x) const {
  if (!BitmapMode || !plan_) return x;
  const TMachiningParams& p = plan_->MachiningParams;
  return x < p.BoundsMin.X ? p.BoundsMin.X : (x > p.BoundsMax.X ? p.BoundsMax.X : x);
}

float TPlanComputation::ClampY(float y) const {
  if (!BitmapMode || !plan_) return y;
  const TMachiningParams& p = plan_->MachiningParams;
  return y < p.BoundsMin.Y ? p.BoundsMin.Y : (y > p.BoundsMax.Y ? p.BoundsMax.Y : y);
}

// Z has a lower limit only, and in both modes, so moves above the box keep their height.
float TPlanComputation::ClampZ(float z) const {
  if (!plan_) return z;
  return z < plan_->MachiningParams.BoundsMin.Z ? plan_->MachiningParams.BoundsMin.Z : z;
}

// Each failure before the kernel run goes through DiscardFailedPlan. When this returns false for a
// plan made for this run, `plan` may already be destroyed, and the caller must not use it.
bool TPlanComputation::RunPlan(TMachiningData& plan, bool madeForThisRun) {
  plan_ = &plan;
  madeForThisRun_ = madeForThisRun;
  lastStatus_ = 0;
  kernelMessages_.clear();
  userStop_ = false;
  userCancel_ = false;
  runsStarted_ = 0;
  const TStrategy& strategy = StrategyOf(plan.MachiningType);
  // Raster roughing starts the progress again once it knows its number of levels.
  progress_.Start(strategy.Runs == TKernelRuns::RasterThenWaterline ? 2 : 1);
  lastValue_ = 0;
  const TMachiningParams& p = plan.MachiningParams;
  const int number = list_.IndexOf(&plan);
  const TGuardBillet billet = Billet ? Billet() : TGuardBillet{};
  if (const QString refusal = PlanRefusal(number, p, tools_, billet, ToolTable); !refusal.isEmpty()) {
    host_.ShowMessage(refusal);
    DiscardFailedPlan();
    return false;
  }
  if (OutputPath().isEmpty()) {
    host_.ShowMessage(outputFolder_->Failure());
    DiscardFailedPlan();
    return false;
  }
  const QString stl = OutputPath() + QStringLiteral("temp.stl");
  if (!CanWriteToFile(stl)) {
    host_.ShowMessage(MainMessage(TMainMessage::TempFileNotWritable).arg(stl));
    DiscardFailedPlan();
    return false;
  }
  if (!WriteTempModel(stl)) {
    DiscardFailedPlan();
    return false;
  }
  // Copied before the kernel runs, so the recorded basis names the box the run started on.
  const TPlanBox startBox{p.BoundsMin, p.BoundsMax};
  const TToolData& toolData = tools_.GetItemData(p.ToolNum);
  const TMacroTool tool = TMacroTool::From(toolData);
  if (!SizeAccepted()) {
    DiscardFailedPlan();
    return false;
  }
  bool ready = false;
  switch (strategy.Runs) {
    case TKernelRuns::RasterLevels: ready = RasterRoughingMacros(tool, stl); break;
    case TKernelRuns::RasterThenWaterline: ready = CombiMacros(tool, stl); break;
    case TKernelRuns::One: {
      TMacroWriter writer(Today);
      writer.BuildMacro(plan.MachiningType, plan.MachiningParams, tool, stl);
      ready = SaveMacro(writer, TMacroWriter::MacroFileName(plan.MachiningType));
      break;
    }
  }
  if (!ready) {
    DiscardFailedPlan();
    return false;
  }
  // The macro methods leave macroName_ at their last macro, written but not run; the run below
  // finishes the plan for every strategy.
  planOK_ = true;
  RunKernel(macroName_);
  if (planOK_ && plan_) {
    // Comes before the warnings, so that they are worked out on the path as it will stay.
    GuardRapids();
    plan_->ComputedFrom = BasisOf(*plan_, startBox, toolData);
    plan_->Status = TStatus::stEnabled;
    host_.AttachPlanButtons(*plan_);
    for (const QString& warning : PlanWarnings(number, *plan_, tools_, billet)) host_.ShowMessage(warning);
  }
  return planOK_;
}

bool TPlanComputation::WriteTempModel(const QString& stl) {
  if (!TempModelDirty) return true;
  if (!host_.WriteTempModel(stl)) return false;
  modelDigest_ = FileDigest(stl);
  // Cleared last, so that a failed write is tried again at the next call. The digest changes only
  // together with the file.
  TempModelDirty = false;
  return true;
}

// Both the recorded basis and the present one are built here, so they differ only where an input
// does. Without a Billet callback the billet fields keep their defaults, and without
// EntryRampAngle the angle is 0.
TPlanBasis TPlanComputation::BasisOf(const TMachiningData& plan, const TPlanBox& box, const TToolData& tool) const {
  TPlanBasis basis;
  basis.Type = plan.MachiningType;
  basis.Params = plan.MachiningParams;
  basis.BoxMin = box.Min;
  basis.BoxMax = box.Max;
  basis.ToolType = tool.ToolType();
  basis.ToolDiameter = tool.Diameter();
  if (Billet) {
    const TGuardBillet billet = Billet();
    basis.BilletX = billet.X;
    basis.BilletY = billet.Y;
    basis.BilletZ = billet.Z;
  }
  basis.EntryRampAngle = EntryRampAngle ? EntryRampAngle() : 0.0;
  basis.Model = modelDigest_;
  return basis;
}

// The basis a run would have now. It may write the model first, since the digest is out of date
// while TempModelDirty is set.
std::optional<TPlanBasis> TPlanComputation::BasisNow(const TMachiningData& plan, const TPlanBox& box) {
  const int tool = plan.MachiningParams.ToolNum;
  if (tool < 1 || tool > tools_.Count()) return std::nullopt;
  const QString stl = OutputPath() + QStringLiteral("temp.stl");
  if (OutputPath().isEmpty() || !WriteTempModel(stl)) return std::nullopt;
  return BasisOf(plan, box, tools_.GetItemData(tool));
}

bool TPlanComputation::SizeAccepted() {
  const TMachiningParams& p = plan_->MachiningParams;
  const double bytes = ExpectedProgramBytes(plan_->MachiningType, p);
  if (bytes <= kLargeProgramBytes) return true;
  // The size is asked about in whole millions of bytes: 123,600,000 is shown as 124.
  const QString question = MainMessage(TMainMessage::LargeProgramQuestion)
                               .arg(std::round(bytes / 1e6), 0, 'f', 0)
                               .arg(p.Description)
                               .arg(p.StepOverMM);
  if (host_.Confirm(question)) return true;
  // Declined: the plan stays for the user to change, as after a cancel.
  userStop_ = true;
  return false;
}

void TPlanComputation::GuardRapids() {
  // Without a billet there is no stock to measure the rapids against, and the path stays as the
  // kernel gave it.
  if (!Billet) return;
  const TGuardTool tool = GuardToolOf(tools_, plan_->MachiningParams.ToolNum);
  // A safe height of 0.2 becomes 0.5 here, while one of 5 stays 5.
  const double clearance = std::max(static_cast<double>(plan_->MachiningParams.SafeHeight), kLeastRapidClearance);
  ::GuardRapids(*plan_, Billet(), tool, clearance, ArcStepSize, EntryRampAngle ? EntryRampAngle() : 0.0);
}

bool TPlanComputation::SaveMacro(TMacroWriter& writer, const QString& fileName) {
  // Set even when the save fails, so a caller must not go on to RunKernel after a false result.
  macroName_ = OutputPath() + fileName;
  const TMacroSaveResult saved = writer.SaveMacroFile(macroName_);
  if (!saved && !saved.message.isEmpty()) host_.ShowMessage(saved.message);
  return static_cast<bool>(saved);
}

bool TPlanComputation::RasterRoughingMacros(const TMacroTool& tool, const QString& stl) {
  const TMachiningParams& p = plan_->MachiningParams;
  double zLo = -p.StepDown;
  double zHi = p.BoundsMax.Z;
  // Keeps the first slab from being upside down: with a step-down of 2 and a box top at -3, zLo is
  // -2 and zHi becomes -1.999.
  if (zHi < zLo) zHi = zLo + 0.001;
  // An earlier plan may have left this false, and a roughing with a single level returns it
  // without a run of its own.
  planOK_ = true;
  // With a step-down of 2, a box floor at -5 and no rest amount, the count is ceil(3 / 2) + 1 = 3,
  // and the loop cuts at -2, -4 and -5, the last step being shortened to the floor.
  const double floor = static_cast<double>(p.BoundsMin.Z) + p.RestAmount;
  // Each level is a kernel run: a step-down far below the cutter's size would run without end in practice.
  const double levels = p.StepDown > 0 ? std::ceil((zLo - floor) / p.StepDown) + 1 : 1;
  if (levels > kMostRoughingLevels) {
    host_.ShowMessage(MainMessage(TMainMessage::TooManyRoughingLevels)
                          .arg(levels, 0, 'f', 0)
                          .arg(p.StepDown)
                          .arg(kMostRoughingLevels));
    return false;
  }
  progress_.Start(static_cast<int>(levels));
  for (int level = 0;; ++level) {
    // A step-down that does not step down would never reach the floor: the floor is then the only level.
    const bool last = floor >= zLo || p.StepDown <= 0;
    if (last) zLo = floor;
    TMacroWriter writer(Today);
    writer.RasterMacro(p, tool, stl, zLo, zHi);
    if (!SaveMacro(writer, TMacroWriter::MacroFileName(plan_->MachiningType, level))) return false;
    zHi = zLo;
    // The last level is only written here; RunPlan runs it.
    if (last) return planOK_;
    const auto started = std::chrono::steady_clock::now();
    RunKernel(macroName_);
    // A failed new plan is destroyed by now and `p` refers into it, so the loop must end before it
    // is read again.
    if (!planOK_ || !plan_) return false;
    // Each level is a kernel run of about the first one's time: a long roughing says so before it goes on.
    if (level == 0) {
      const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      if (seconds * levels > RoughingWarningSeconds)
        host_.ShowMessage(MainMessage(TMainMessage::RoughingWillTakeLong)
                              .arg(levels, 0, 'f', 0)
                              .arg(seconds, 0, 'f', 1)
                              .arg(seconds * levels / 60, 0, 'f', 0));
    }
    zLo -= p.StepDown;
  }
}

bool TPlanComputation::CombiMacros(const TMacroTool& tool, const QString& stl) {
  TMachiningParams& p = plan_->MachiningParams;
  const TMachiningParams saved = p;
  // The two macros borrow these five fields of the plan itself. They are put back on failure too,
  // unless the plan is gone.
  const auto restore = [&] {
    if (!plan_) return;
    TMachiningParams& q = plan_->MachiningParams;
    q.AngleLo = saved.AngleLo;
    q.AngleHi = saved.AngleHi;
    q.MachiningStyle = saved.MachiningStyle;
    q.StepDown = saved.StepDown;
    q.AdaptiveStepdown = saved.AdaptiveStepdown;
  };
  p.AngleLo = 0;
  // The raster takes angles 0 to 46 and the waterline 44 to 90, so the two passes overlap from 44
  // to 46 and leave no strip between them.
  p.AngleHi = 46;
  TMacroWriter raster(Today);
  raster.RasterMacro(p, tool, stl, static_cast<double>(p.BoundsMin.Z) + p.RestAmount, p.BoundsMax.Z);
  if (!SaveMacro(raster, TMacroWriter::MacroFileName(plan_->MachiningType, 1))) {
    restore();
    return false;
  }
  planOK_ = true;
  RunKernel(macroName_);
  if (!planOK_ || !plan_) {
    restore();
    return false;
  }
  TMachiningParams& q = plan_->MachiningParams;
  q.AngleLo = 44;
  q.AngleHi = 90;
  q.MachiningStyle = q.MachiningDirection == TMachDir::mdOneWay ? TMachStyle::msConventional : TMachStyle::msBiDir;
  // The waterline goes down by the plan's step-over: 0.5 mm across gives 0.5 mm down, whatever
  // step-down the plan holds.
  q.StepDown = q.StepOverMM;
  q.AdaptiveStepdown = true;
  TMacroWriter waterline(Today);
  waterline.WaterLineMacro(q, tool, stl);
  const bool written = SaveMacro(waterline, TMacroWriter::MacroFileName(plan_->MachiningType, 2));
  // The macro already holds the borrowed values, so the plan gets its own back before the second
  // run and before RunPlan records its basis.
  restore();
  return written;
}

void TPlanComputation::RunKernel(const QString& macroFile) {
  // The first run of a plan leaves the progress at its start; each later one moves it on.
  if (runsStarted_++ > 0) progress_.NextRun();
  host_.ShowProgress(progress_.Shown());
  calculating_ = true;
  // These three flags belong to a single run. userStop_ belongs to the whole plan and is not reset
  // here, so that a stop between two levels still holds.
  cancelled_ = false;
  failureShown_ = false;
  toolpathEnded_ = false;
  kinds_.Restart();
  TEscapeKeyFilter escape([this] { RequestStop(); });
  host_.StartCalculating();
  QCoreApplication::processEvents();
  // A cancel between two runs of one plan starts no further run.
  if (!userStop_) run_.Run(macroFile, *this);
  // The run is over when `entry` has returned; one that did not end its toolpath has failed, and a run the
  // user cancelled is cancelled even when it ended before the kernel heard of it.
  if (cancelled_) return;
  if (!toolpathEnded_ || userStop_) {
    CancelPlan();
    return;
  }
  calculating_ = false;
  host_.StopCalculating();
  host_.KernelFinished();
}

void TPlanComputation::KernelStatus(int status, int value) {
  lastStatus_ = status;
  // A zero leaves the last value that said something.
  if (value != 0) lastValue_ = value;
  ShowKernelError(status, value);
}

void TPlanComputation::KernelMessage(int severity, const QString& text) {
  (void)severity;  // the kernel sends its errors only
  kernelMessages_ << text;
}

// Ends the plan whatever the status is; the text only decides whether a reason is shown.
// failureShown_ is set before CancelPlan, which would otherwise add its own message.
void TPlanComputation::ShowKernelError(int status, int value) {
  const QString text = KernelErrorText(status);
  if (!text.isEmpty() && !cancelled_) {
    // The kernel's own words say which value or file it refused.
    QString why;
    for (const QString& message : kernelMessages_) why += QStringLiteral("\r") + message;
    host_.ShowMessage(text + MainMessage(TMainMessage::KernelStatusCode).arg(value) + why);
    failureShown_ = true;
  }
  kernelMessages_.clear();
  CancelPlan();
}

void TPlanComputation::CancelPlan() {
  // A failure has its own message, and the kernel's stop after it (104) is no cancellation of the user's: the
  // cancellation is told once, and only when nothing else said why the plan has no toolpath.
  if (!failureShown_ && !cancelled_) host_.ShowMessage(kPlanCancelledMessage);
  DiscardFailedPlan();
  cancelled_ = true;
  // The kernel may report more than once in a run; the host is told of the stop only the first
  // time.
  if (calculating_) {
    calculating_ = false;
    host_.StopCalculating();
  }
  planOK_ = false;
}

void TPlanComputation::DiscardFailedPlan() {
  if (!plan_) return;
  if (userStop_) {
    // The user stopped it: the plan stays with its parameters, to be recalculated when they choose.
    plan_->Status = TStatus::stReCalculate;
    if (list_.IndexOf(plan_) > 0) host_.AttachPlanButtons(*plan_);
    return;
  }
  if (madeForThisRun_) {
    const int index = list_.IndexOf(plan_);
    if (index > 0) list_.DestroyItem(index);
    // The kernel's callbacks test plan_, so moves that still arrive for the removed plan are
    // dropped.
    plan_ = nullptr;
  } else {
    plan_->Status = TStatus::stReCalculate;
  }
}

void TPlanComputation::KernelProgress(int percent) { KernelPlanProgress(0, percent); }

void TPlanComputation::KernelPlanProgress(int planType, int percent) {
  host_.ShowProgress(progress_.Percent(planType, percent));
}

void TPlanComputation::KernelLine(int kind, const TKernelPoint& point) {
  if (plan_ && kind >= 0 && kind <= 3) {
    const TVector3f target{ClampX(static_cast<float>(point.X)), ClampY(static_cast<float>(point.Y)),
                           ClampZ(static_cast<float>(point.Z))};
    // The direction is judged on the kernel's own heights: with a floor at -3, a step from -4 to
    // -6 still counts as going down, though both ends are clamped to -3.
    const TMoveKind named = kinds_.Line(kind, point.Z < lastXYZ_.Z, Single(lastXYZ_), target);
    if (named == TMoveKind::Rapid) plan_->AddMove(target, {}, {}, TCNCMoveType::cncRapid);
    else plan_->AddFeed(target, named);
  }
  // The unclamped point is kept even when no move was added, so that the next move is judged from
  // where the kernel left off.
  lastXYZ_ = point;
}

void TPlanComputation::KernelArc(int kind, const TKernelPoint& start, const TKernelPoint& end,
                                 const TKernelPoint& centre, const TKernelPoint& normal) {
  // Read before lastXYZ_ moves on to the arc's end, because the feed to the arc's start begins
  // here.
  TVector3f at = Single(lastXYZ_);
  lastXYZ_ = end;
  kinds_.StartArc(kind);
  if (!plan_ || kind < 1 || kind > 3) return;
  const auto clamped = [&](const TVector3f& p) { return TVector3f{ClampX(p.X), ClampY(p.Y), ClampZ(p.Z)}; };
  const auto contour = [&](const TVector3f& p) {
    const TVector3f to = clamped(p);
    plan_->AddFeed(to, kinds_.ArcPiece(at, to));
    at = to;
  };
  const TVector3f s = Single(start), e = Single(end), c = Single(centre), n = Single(normal);
  // The ends are compared only in the arc's own plane: with the normal along Z, dx 0.001 and dy
  // 0.002 are near whatever dz is, and a single line replaces the arc. A tilted normal is never
  // near.
  const bool near = [&] {
    const double dx = std::fabs(start.X - end.X), dy = std::fabs(start.Y - end.Y), dz = std::fabs(start.Z - end.Z);
    if (std::fabs(normal.Z) > kAlongAxis) return dx < 0.003 && dy < 0.003;
    if (std::fabs(normal.X) > kAlongAxis) return dy < 0.003 && dz < 0.003;
    if (std::fabs(normal.Y) > kAlongAxis) return dx < 0.003 && dz < 0.003;
    return false;
  }();
  contour(s);
  if (near) {
    contour(e);
    return;
  }
  TVector3f min, max;
  GetArcBounds(s, e, c, n, min, max);
  const TMachiningParams& p = plan_->MachiningParams;
  // Z is tested only from below, as ClampZ has no upper limit. An arc within the bounds stays a
  // true arc.
  const bool outside = p.BoundsMin.X > min.X || !(p.BoundsMax.X >= max.X) || p.BoundsMin.Y > min.Y ||
                       !(p.BoundsMax.Y >= max.Y) || p.BoundsMin.Z > min.Z;
  if (!outside) {
    plan_->AddMove({e, c, n, TCNCMoveType::cncContourArc, false, kinds_.Arc(s, e, c, n)});
    return;
  }
  // An arc that leaves the plan's bounds follows its own curve as clamped line moves; its chord would cut into
  // a convex corner.
  InterpolateArc(s, e, c, &arcPoints_, ArcStepSize, n);
  // Starts at 1 because contour(s) has already fed to the start of the arc.
  for (std::size_t i = 1; i < arcPoints_.size(); ++i) contour(arcPoints_[i]);
}
