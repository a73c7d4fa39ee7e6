#pragma once
// Runs one piece of work split into parts on a fixed set of threads, the calling thread taking part 0, and
// returns when every part is done. The parts must not throw; stop checks stay on the calling thread, between
// runs. Work of one part runs on the caller as a plain call, so its loops compile as if written in place.

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

class CWorkTeam {
public:
  explicit CWorkTeam(unsigned threads);
  ~CWorkTeam();
  CWorkTeam(const CWorkTeam&) = delete;
  CWorkTeam& operator=(const CWorkTeam&) = delete;

  unsigned Size() const { return parts_; }
  // The parts a job of `count` items is split into: as many of the team's as each get enough items, at least one.
  unsigned PartsFor(std::size_t count) const {
    return static_cast<unsigned>(std::clamp<std::size_t>(count / kItemsPerPart, 1, parts_));
  }

  // Calls work(part) for every part below `parts` (at most the team's).
  template <class Work>
  void Run(unsigned parts, Work&& work) {
    if (parts <= 1) return static_cast<void>(work(0u));
    using CWork = std::remove_reference_t<Work>;
    RunOnTeam(parts, [](void* context, unsigned part) { (*static_cast<CWork*>(context))(part); },
              const_cast<void*>(static_cast<const void*>(&work)));
  }

private:
  // Below this many items a part is not worth a thread's hand-over.
  static constexpr std::size_t kItemsPerPart = std::size_t(1) << 12;
  using CInvoke = void (*)(void* context, unsigned part);

  void RunOnTeam(unsigned parts, CInvoke invoke, void* context);
  void Serve(unsigned part);

  unsigned parts_;
  std::vector<std::thread> helpers_;
  std::mutex mutex_;
  std::condition_variable started_, finished_;
  CInvoke invoke_ = nullptr;
  void* context_ = nullptr;
  unsigned partsUsed_ = 0;
  unsigned busy_ = 0;
  std::uint64_t round_ = 0;
  bool closing_ = false;
};

// Part `part` of `parts` over `count` items: [first, last).
inline std::pair<std::size_t, std::size_t> PartRange(std::size_t count, unsigned parts, unsigned part) {
  return {count * part / parts, count * (part + 1) / parts};
}
