#pragma once
// The computation of one plan through the kernel: the temporary model and macro files in a folder of this
// process, the kernel runs (one per Z slab for raster roughing, two for the raster-and-waterline combination),
// progress, the Esc stop, the kernel's failure messages and the moves it streams back.

#include <QDate>
#include <QString>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

#include "base/MainMessages.h"
#include "compute/KernelMoveKinds.h"
#include "compute/KernelRun.h"
#include "compute/MacroWriter.h"
#include "compute/RunFolder.h"
#include "compute/PlanProgress.h"
#include "geometry/ArcInterpolator.h"
#include "geometry/RapidGuard.h"
#include "model/MachiningStrategy.h"
#include "model/PlanBounds.h"
#include "model/ToolOffsets.h"

// What the window does for a computation.
class TComputationHost {
public:
  virtual ~TComputationHost() = default;
  virtual void ShowMessage(const QString& text) = 0;
  // Shows the calculating panel and disables the plan controls; StopCalculating undoes both.
  virtual void StartCalculating() = 0;
  virtual void StopCalculating() = 0;
  virtual void ShowProgress(int percent) = 0;
  // Enables "Next" and refreshes the toolpath display.
  virtual void KernelFinished() = 0;
  // Writes the model as a binary STL file; false (after telling the user) when there is none to write.
  virtual bool WriteTempModel(const QString& fileName) = 0;
  virtual void AttachPlanButtons(TMachiningData& plan) = 0;
  // A Yes/No question before work the user may not want; Yes unless the window asks.
  virtual bool Confirm(const QString& question) {
    (void)question;
    return true;
  }
};

inline const QString& kPlanCancelledMessage = MainMessage(TMainMessage::PlanCancelled);

class TPlanComputation : public TKernelEventSink {
public:
  TPlanComputation(KernelEntryFunction entry, TMachiningList& list, TToolOffsets& tools, TComputationHost& host);

  // Computes `plan`, a plan of the list. A plan made for this computation is removed from the list when the
  // computation fails; a plan that existed before stays, marked for recalculation, and so does any plan whose
  // computation the user cancelled or declined. True when it computed.
  bool RunPlan(TMachiningData& plan, bool madeForThisRun);
  // The user's cancel (the Cancel button, Esc): the kernel stops at its next progress message, and a strategy of
  // several kernel runs starts no further run.
  void RequestStop() {
    userStop_ = true;
    userCancel_ = true;
    run_.RequestStop();
  }
  // The last computation was cancelled by the user: a command computing several plans computes no more.
  bool CancelledByUser() const { return userCancel_; }
  bool Calculating() const { return calculating_; }
  // The status of the last failure the kernel reported (100), 0 when it reported none.
  int LastKernelStatus() const { return lastStatus_; }
  // The plan type of the last status record (0 when it names none).
  int LastKernelValue() const { return lastValue_; }

  // What `plan` would be computed from now, starting on `box`: nothing when the tool table lacks its tool or the
  // model cannot be written. A model changed since temp.stl was written is written again to be known.
  std::optional<TPlanBasis> BasisNow(const TMachiningData& plan, const TPlanBox& box);

  // The folder of temp.stl and the macros, private to this process, ending in '/'.
  QString OutputPath() const;
  const QString& MacroName() const { return macroName_; }

  bool TempModelDirty = true;
  bool BitmapMode = false;
  double ArcStepSize = 0.3;
  // The tool table as a refusal names it, where it is not the tool file (a project's own table).
  QString ToolTable;
  // Raster roughing warns, after its first level, when its levels would take longer than this in all.
  double RoughingWarningSeconds = 600;
  // The billet the job is cut from: each computed plan's rapids are kept out of the stock its own moves have
  // not cut. Without it (or with a billet of no size) the moves stay as the kernel sent them.
  std::function<TGuardBillet()> Billet;
  // The angle (degrees) at which the tool goes into that stock along the path; unset or 0: straight down.
  std::function<double()> EntryRampAngle;
  std::function<QDate()> Today = [] { return QDate::currentDate(); };

  // The event handlers of a run; public for the tests and benchmarks that feed them.
  void KernelStatus(int status, int value) override;
  void KernelProgress(int percent) override;
  void KernelPlanProgress(int planType, int percent) override;
  void KernelLine(int kind, const TKernelPoint& point) override;
  void KernelArc(int kind, const TKernelPoint& start, const TKernelPoint& end, const TKernelPoint& centre,
                 const TKernelPoint& normal) override;
  void KernelToolpathEnd() override { toolpathEnded_ = true; }
  void KernelMessage(int severity, const QString& text) override;
  // Directs the moves of events fed by hand into `plan`.
  void SetPlanUnderComputation(TMachiningData* plan) { plan_ = plan; }

  float ClampX(float x) const;
  float ClampY(float y) const;
  float ClampZ(float z) const;

private:
  bool SaveMacro(TMacroWriter& writer, const QString& fileName);
  void RunKernel(const QString& macroFile);
  void ShowKernelError(int status, int value);
  void CancelPlan();
  void DiscardFailedPlan();
  bool RasterRoughingMacros(const TMacroTool& tool, const QString& stl);
  bool CombiMacros(const TMacroTool& tool, const QString& stl);
  // False (after asking) when the user declines a program far larger than any machine needs.
  bool SizeAccepted();
  void GuardRapids();
  // Writes temp.stl when the model changed since it was last written; false (told) when it cannot be.
  bool WriteTempModel(const QString& stl);
  TPlanBasis BasisOf(const TMachiningData& plan, const TPlanBox& box, const TToolData& tool) const;

  TKernelRun run_;
  TMachiningList& list_;
  TToolOffsets& tools_;
  TComputationHost& host_;
  std::unique_ptr<TRunFolder> outputFolder_;
  QString macroName_;
  QByteArray modelDigest_;  // of temp.stl as last written
  TMachiningData* plan_ = nullptr;  // the plan under computation; null once it has been removed
  bool madeForThisRun_ = false;
  bool calculating_ = false;
  bool planOK_ = false;
  bool cancelled_ = false;     // the running kernel call has been reported as failed
  bool failureShown_ = false;  // ... with a message that says why
  bool toolpathEnded_ = false;
  TKernelMoveKinds kinds_;
  std::atomic<bool> userStop_{false};    // cancelled or declined: the plan stays for recalculation
  std::atomic<bool> userCancel_{false};
  TPlanProgress progress_;
  int runsStarted_ = 0;
  int lastStatus_ = 0;
  int lastValue_ = 0;
  QStringList kernelMessages_;  // the kernel's errors since the last status, which say why it failed
  TKernelPoint lastXYZ_;
  TAffineVectorList arcPoints_;
};
