/*
 * Shares the points out in blocks of 64 that the parts claim from one atomic counter, so a part
 * with quick drops simply takes more blocks. The visit marks are made for the model of the first
 * plan seen and reused afterwards, so one object serves one model. The output is sized before the
 * parts start and does not move while they write.
 */
#include "Plans/MachiningBase/PlanDropParts.h"

#include <algorithm>
#include <atomic>

#include "Machining/CutterQueries/DropCutter.h"
#include "Plans/MachiningBase/MachiningBaseEvaluators.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"

CPlanDropParts::CPlanDropParts() = default;
CPlanDropParts::~CPlanDropParts() = default;

bool CPlanDropParts::Drop(EvaMachLocBasePlan& plan, const std::vector<CVector2d>& points,
                          std::vector<CCutterLocation>& drops) {
  // 127 points make one part and return false; 128 make two, given two threads.
  const int parts =
      static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(MachineThreads()), points.size() / kBlock));
  if (parts <= 1) return false;
  drops.assign(points.size(), CCutterLocation());
  // Made up front because Stamps may grow the vector, which running parts must not do.
  for (int part = 0; part < parts; ++part) Stamps(plan, part);
  std::atomic<std::size_t> next{0};
  RunInParts(parts, [&](int part) {
    CDropVisitStamps& stamps = *stamps_[static_cast<std::size_t>(part)];
    for (std::size_t first = next.fetch_add(kBlock); first < points.size(); first = next.fetch_add(kBlock)) {
      PollStop();
      for (std::size_t i = first, end = std::min(points.size(), first + kBlock); i < end; ++i)
        drops[i] = CCutterLocation(plan.DropCutterAt(points[i], stamps));
    }
  });
  return true;
}

CDropVisitStamps& CPlanDropParts::Stamps(EvaMachLocBasePlan& plan, int part) {
  while (stamps_.size() <= static_cast<std::size_t>(part)) stamps_.push_back(std::make_unique<CDropVisitStamps>(*plan.model));
  return *stamps_[static_cast<std::size_t>(part)];
}
