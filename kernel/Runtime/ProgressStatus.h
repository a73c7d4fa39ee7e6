#pragma once
// What a progress scope needs of the run it reports to. The plan record of the kernel-entry layer implements
// it; CPlanRunState is the ready-made implementation it can hold.

class CProgressScope;

class CProgressStatus {
public:
  virtual ~CProgressStatus() = default;
  // Blocks while the run is paused; then true when the run is meant to stop.
  virtual bool IsStopRequested() = 0;
  // The shown percent always takes the value, the committed percent only when `committed`.
  virtual void SetPercent(int percent, bool committed) noexcept = 0;
  // A stage was opened inside `parent`, its range already set: lets a caller follow the stages of a run.
  virtual void StageOpened(const CProgressScope& /*parent*/, const CProgressScope& /*stage*/,
                           int /*stageNameId*/) noexcept {}
};
