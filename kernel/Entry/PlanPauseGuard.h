#pragma once
// Keeps the scheduler paused while the entry macro runs, so that the plans it creates start only when the
// entry resumes the scheduler. A run that is given up (rejected, or left by an exception) cancels the plans
// and is not resumed, so that none of them starts on a call that has already failed.

class CEntityDatabase;

class CPlanPauseGuard {
public:
  explicit CPlanPauseGuard(CEntityDatabase& database);
  ~CPlanPauseGuard();
  CPlanPauseGuard(const CPlanPauseGuard&) = delete;
  CPlanPauseGuard& operator=(const CPlanPauseGuard&) = delete;

  // The run is accepted: resume now; the guard then has nothing left to do.
  void Resume();
  bool PausedByThis() const { return paused_; }

private:
  CEntityDatabase& database_;
  bool paused_ = false;
};
