#pragma once
// A progress status that records the tree of stages a run opens, each with the range it was given, and can ask
// the run to stop at a given check.

#include <map>
#include <vector>

#include "Runtime/ProgressScope.h"
#include "Runtime/ProgressStatus.h"

namespace plan_test {

class StageRecorder : public CProgressStatus {
public:
  struct Stage {
    int id;
    int parent;  // index of the enclosing stage, -1 for the run's own scope
    float from, to;
  };

  explicit StageRecorder(int stopAt = -1) : stopAt_(stopAt) {}
  bool IsStopRequested() override { return stopAt_ >= 0 && checks_++ >= stopAt_; }
  void SetPercent(int percent, bool) noexcept override { percents.push_back(percent); }
  void StageOpened(const CProgressScope& parent, const CProgressScope& stage, int id) noexcept override {
    // A scope's address names it while it is open; a later scope at the same address replaces it.
    const auto it = open_.find(&parent);
    const int index = static_cast<int>(stages.size());
    stages.push_back({id, it == open_.end() ? -1 : it->second, stage.From(), stage.To()});
    open_[&stage] = index;
  }

  // The stages directly inside stage `parent` (-1: the run's scope), in the order opened.
  std::vector<int> Children(int parent) const {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(stages.size()); ++i)
      if (stages[static_cast<std::size_t>(i)].parent == parent) out.push_back(i);
    return out;
  }
  std::vector<int> Ids(const std::vector<int>& stages) const {
    std::vector<int> out;
    for (int i : stages) out.push_back((*this)[i].id);
    return out;
  }
  const Stage& operator[](int i) const { return stages[static_cast<std::size_t>(i)]; }

  std::vector<Stage> stages;
  std::vector<int> percents;

private:
  std::map<const CProgressScope*, int> open_;
  int stopAt_;
  int checks_ = 0;
};

}  // namespace plan_test
