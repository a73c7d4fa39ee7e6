#pragma once
// A stack object owning a sub-range of its parent's progress range. A computation opens a stage per part of
// its work, reports fractions of the stage, and every report maps into the run's overall percent and checks
// whether the run is still meant to go on: cancellation and pausing reach a computation only here.
//   CProgressScope stage = CProgressScope::ConstructStage(parent, stageId, 0.5f);
//   for (...) stage.SetProgress(done / float(total));

#include <cstdint>

#include "Runtime/Ids.h"
#include "Runtime/StopPoll.h"

class CProgressStatus;
class CTimerCategory;

class CProgressScope {
public:
  // The root scope of a run: range 0..1; times itself unless the category is the root category.
  CProgressScope(CProgressStatus* status, CTimerCategory& category);
  // A scope that does nothing at all, nor do its stages: code runs the same with or without reporting.
  static CProgressScope ConstructSilent();
  // A stage ending at fraction `end` of the parent's range; -1 gives an empty range at the parent's position.
  // The parent's position moves to the stage's end, so the parent's next stage starts there.
  static CProgressScope ConstructStage(CProgressScope& parent, MessageId stageNameId, float end);
  // Reports the end of the range (not committed) unless reached, and stops timing.
  ~CProgressScope();
  CProgressScope(const CProgressScope&) = delete;
  CProgressScope& operator=(const CProgressScope&) = delete;

  // Reports fraction `fraction` of this range (-1 only checks); throws CPlanTerminationException when the run
  // is to stop; blocks while it is paused.
  void SetProgress(float fraction);
  // Reports the end of the range and stops timing.
  void Finish();
  void StopTimer();

  float From() const { return from_; }
  float To() const { return to_; }
  float Current() const { return current_; }
  bool IsSilent() const;

private:
  CProgressScope(CTimerCategory* category, CProgressStatus* status);
  CProgressScope(CProgressScope& parent, int stageNameId, float end);
  float Map(float fraction) const;
  void Post(bool committed) noexcept;

  CTimerCategory* category_;
  std::int64_t start_ = 0;
  CProgressStatus* status_;
  float from_ = 0.0f;
  float to_ = 1.0f;
  float current_ = 0.0f;
  // Loops inside the scope that hold no scope of their own look at its run through PollStop().
  CStopPollScope poll_;
};
