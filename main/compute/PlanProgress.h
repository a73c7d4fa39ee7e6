#pragma once
// One plan's computation shown as one run of the progress bar from 0 to 100 %. The kernel reports each plan of
// a macro from 0 to 100 in turn (loading, surface selection, tessellation, bounds, the strategy's passes, its
// linking), and some strategies take several kernel runs; each report here is placed within the whole.

#include <vector>

class TPlanProgress {
public:
  // A computation of `runs` kernel runs begins at 0 %.
  void Start(int runs);
  // The next kernel run of the computation begins.
  void NextRun();
  // The whole computation's percent for one kernel report; never below the percent given before.
  int Percent(int planType, int percent);
  int Shown() const { return shown_; }

private:
  int runs_ = 1;
  int run_ = 0;
  int shown_ = 0;
  std::vector<int> stages_;  // the strategy's plan types of this run, in the order they reported
};
