#pragma once
// While the batch run lives, an interrupt, a terminate or a hang-up only asks it to stop: the kernel is
// stopped at its next progress report and the run ends the normal way, so its temporary folder is removed.
// A second such signal ends the program at once.

class TBatchStopSignals {
public:
  TBatchStopSignals();
  ~TBatchStopSignals();
  TBatchStopSignals(const TBatchStopSignals&) = delete;
  TBatchStopSignals& operator=(const TBatchStopSignals&) = delete;

  // The first signal received, 0 while none was.
  static int Received();
};
