/*
 * Maps a stage's fractions into its slice of the parent's range and posts the result as a whole
 * percent to the run's status. Opening a stage moves the parent to the stage's end at once, so
 * stages opened in turn line up end to end. SetProgress turns a stop of the run into an exception,
 * while Finish and the destructor close the range and take the timing sample.
 */
#include "Runtime/ProgressScope.h"

#include "Runtime/Exceptions.h"
#include "Runtime/ProgressStatus.h"
#include "Runtime/TimerCategory.h"

CProgressScope::CProgressScope(CTimerCategory* category, CProgressStatus* status)
    : category_(category), status_(status), poll_(status) {
  if (!IsSilent()) start_ = ReadPerformanceCounter();
}

CProgressScope::CProgressScope(CProgressStatus* status, CTimerCategory& category)
    : CProgressScope(&category, status) {}

CProgressScope CProgressScope::ConstructSilent() { return CProgressScope(&GetRootTimerCategory(), nullptr); }

CProgressScope CProgressScope::ConstructStage(CProgressScope& parent, MessageId stageNameId, float end) {
  return CProgressScope(parent, ToInt(stageNameId), end);
}

CProgressScope::CProgressScope(CProgressScope& parent, int stageNameId, float end)
    : CProgressScope(&parent.category_->GetSubCategory(stageNameId), parent.status_) {
  const float position = parent.current_;
  from_ = position;
  // `end` is measured on the parent's whole range, not on what is left of it: in a parent of
  // 0.5..1, end 0.5 gives 0.75. Opened at 0.5, the stage runs 0.5..0.75, and its SetProgress(0.5)
  // posts 0.625 as 62.
  if (end == -1.0f) to_ = position;
  else if (parent.from_ == parent.to_) to_ = parent.from_;
  else to_ = parent.from_ * (1.0f - end) + end * parent.to_;
  current_ = position;
  if (!IsSilent()) {
    parent.current_ = to_;
    if (status_) {
      current_ = from_;
      Post(true);
      status_->StageOpened(parent, *this, stageNameId);
    }
  }
}

CProgressScope::~CProgressScope() {
  // Not committed, since the scope may be unwinding from a stop: the committed percent stays where
  // it was. After Finish, current_ equals to_ and nothing is posted.
  if (!IsSilent() && current_ != to_ && status_) {
    current_ = to_;
    Post(false);
  }
  status_ = nullptr;
  try {
    StopTimer();
  } catch (...) {
    // A timing sample lost to a full memory is no reason to end the process during unwinding.
  }
}

bool CProgressScope::IsSilent() const { return !category_ || category_ == &GetRootTimerCategory(); }

float CProgressScope::Map(float fraction) const {
  return from_ == to_ ? from_ : from_ * (1.0f - fraction) + fraction * to_;
}

void CProgressScope::Post(bool committed) noexcept {
  status_->SetPercent(static_cast<int>(current_ * 100.0f), committed);
}

void CProgressScope::SetProgress(float fraction) {
  if (IsSilent()) return;
  if (fraction != -1.0f && status_) {
    current_ = Map(fraction);
    Post(true);
  }
  if (status_ && status_->IsStopRequested()) throw CPlanTerminationException();
}

void CProgressScope::Finish() {
  if (!IsSilent() && status_) {
    current_ = to_;
    Post(true);
  }
  StopTimer();
}

void CProgressScope::StopTimer() {
  if (IsSilent() || start_ == 0) return;
  const std::int64_t elapsed = ReadPerformanceCounter() - start_;
  // Zero marks the sample as taken, so Finish followed by the destructor adds one sample, not two.
  start_ = 0;
  category_->AddSample(elapsed);
}
