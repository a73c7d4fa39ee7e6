/*
 * Keeps helper threads waiting between jobs and wakes them with a new round number. The job's
 * fields are shared and written under the mutex, so one run must end before the next begins. The
 * caller does part 0 itself and then waits for the helpers.
 */
#include "Tessellation/RawSurfaces/WorkTeam.h"

CWorkTeam::CWorkTeam(unsigned threads) : parts_(std::max(threads, 1u)) {
  for (unsigned part = 1; part < parts_; ++part) helpers_.emplace_back([this, part] { Serve(part); });
}

CWorkTeam::~CWorkTeam() {
  {
    std::lock_guard lock(mutex_);
    closing_ = true;
  }
  started_.notify_all();
  for (std::thread& helper : helpers_) helper.join();
}

void CWorkTeam::RunOnTeam(unsigned parts, CInvoke invoke, void* context) {
  {
    std::lock_guard lock(mutex_);
    invoke_ = invoke;
    context_ = context;
    partsUsed_ = parts;
    // Every helper is counted, also those whose part is not used: with 4 parts in the team and 2
    // in the job, all 3 helpers wake and count themselves off.
    busy_ = parts_ - 1;
    ++round_;
  }
  started_.notify_all();
  invoke(context, 0);
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [this] { return busy_ == 0; });
  invoke_ = nullptr;
}

void CWorkTeam::Serve(unsigned part) {
  std::uint64_t seen = 0;
  for (;;) {
    CInvoke invoke;
    void* context;
    unsigned used;
    {
      std::unique_lock lock(mutex_);
      started_.wait(lock, [&] { return closing_ || round_ != seen; });
      if (closing_) return;
      seen = round_;
      invoke = invoke_;
      context = context_;
      used = partsUsed_;
    }
    if (part < used) invoke(context, part);
    bool last;
    {
      std::lock_guard lock(mutex_);
      last = --busy_ == 0;
    }
    if (last) finished_.notify_one();
  }
}
