/*
 * Stores pencil drops in an open-addressing hash table keyed by the exact bits of the asked x and
 * y, and spreads batches of drops over worker threads. The table has no locking, so threads
 * writing at once need one each, which Merge can then gather. InParts hands out the tasks, and
 * both height methods run blocks of points through it.
 */
#include "Machining/Pencil/PencilNetDrops.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <limits>

#include "Machining/Pencil/PencilNetPlan.h"
#include "Runtime/MachineThreads.h"
#include "Runtime/StopPoll.h"
#include "Runtime/ThreadParts.h"

namespace {

// Bits count, not values: 0.0 and -0.0 make different keys. Only two NaNs could give the all-ones
// key that marks an empty slot.
std::uint64_t PositionKey(float x, float y) {
  return (static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(x)) << 32) | std::bit_cast<std::uint32_t>(y);
}

std::size_t Mix(std::uint64_t key) {
  // The mask keeps only low bits and x fills the high half, so high bits must be folded down to
  // affect the slot.
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdull;
  key ^= key >> 33;
  key *= 0xc4ceb9fe1a85ec53ull;
  key ^= key >> 33;
  return static_cast<std::size_t>(key);
}

}  // namespace

const CPencilPointTable::CSlot* CPencilPointTable::Find(std::uint64_t key) const {
  if (slots_.empty()) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    const CSlot& slot = slots_[i];
    if (slot.key == key) return &slot;
    if (slot.key == kEmpty) return nullptr;
  }
}

CPencilPointTable::CSlot& CPencilPointTable::Insert(std::uint64_t key) {
  // With 1024 slots the 768th key fits (4 * 768 = 3 * 1024) and the next doubles the table.
  // Growing moves the slots, so a returned reference lasts only until the next insert.
  if (4 * (used_ + 1) > 3 * slots_.size())
    Rehash(std::max<std::size_t>(1024, 2 * slots_.size()), std::numeric_limits<std::int32_t>::min());
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = Mix(key) & mask;; i = (i + 1) & mask) {
    CSlot& slot = slots_[i];
    if (slot.key == key) return slot;
    if (slot.key == kEmpty) {
      slot.key = key;
      ++used_;
      return slot;
    }
  }
}

// The capacity must be a power of two for the mask, with room to spare. Old keys are distinct, so
// the first empty slot will do.
void CPencilPointTable::Rehash(std::size_t capacity, std::int32_t keepFrom) {
  std::vector<CSlot> old(capacity);
  old.swap(slots_);
  used_ = 0;
  const std::size_t mask = capacity - 1;
  for (const CSlot& slot : old) {
    if (slot.key == kEmpty || slot.band < keepFrom) continue;
    std::size_t i = Mix(slot.key) & mask;
    while (slots_[i].key != kEmpty) i = (i + 1) & mask;
    slots_[i] = slot;
    ++used_;
  }
}

void CPencilPointTable::Put(float x, float y, const CPencilPoint& point, std::int32_t band, bool known) {
  CSlot& slot = Insert(PositionKey(x, y));
  slot.contact = point.contact;
  slot.z = point.z;
  slot.band = band;
  slot.known = known;
}

bool CPencilPointTable::Get(float x, float y, CPencilPoint& point, bool withKnown) const {
  const CSlot* slot = Find(PositionKey(x, y));
  if (!slot || (slot->known && !withKnown)) return false;
  point.x = x;
  point.y = y;
  point.z = slot->z;
  point.contact = slot->contact;
  point.link = nullptr;
  return true;
}

void CPencilPointTable::ForgetBefore(std::int32_t band) {
  std::size_t left = 0;
  for (const CSlot& slot : slots_) left += slot.key != kEmpty && slot.band >= band;
  // Emptying single slots would cut probe chains and hide the keys behind them, so the survivors
  // are rehashed, perhaps into fewer slots.
  Rehash(CapacityFor(left), band);
}

// Leaves room for one key beyond `count` under Insert's limit: 767 gives 1024, 768 gives 2048.
std::size_t CPencilPointTable::CapacityFor(std::size_t count) {
  std::size_t capacity = 1024;
  while (3 * capacity < 4 * count + 4) capacity *= 2;
  return capacity;
}

void CPencilPointTable::Reserve(std::size_t count) {
  if (CapacityFor(count) > slots_.size()) Rehash(CapacityFor(count), std::numeric_limits<std::int32_t>::min());
}

void CPencilPointTable::Merge(const CPencilPointTable& other, std::int32_t band) {
  for (const CSlot& slot : other.slots_) {
    if (slot.key == kEmpty || slot.known) continue;
    CSlot& mine = Insert(slot.key);
    // A drop replaces a known entry at its position and takes the new band.
    mine = slot;
    mine.band = band;
  }
}

void CPencilPointTable::Reset() {
  std::fill(slots_.begin(), slots_.end(), CSlot());
  used_ = 0;
}

void CPencilPointTable::Clear() {
  slots_ = std::vector<CSlot>();
  used_ = 0;
}

CPencilNetDrops::CPencilNetDrops(CPencilNetPlan& plan) : plan_(plan) {
  const EvaBoxSet* model = plan.PencilModel();
  // Without a model or a second thread stamps_ stays empty, so InParts may be called only when
  // Parallel() is true.
  if (!model) return;
  parts_ = MachineThreads();
  if (parts_ <= 1) return;
  for (int part = 0; part < parts_; ++part) stamps_.push_back(std::make_unique<CDropVisitStamps>(*model));
  partTables_.resize(static_cast<std::size_t>(parts_));
}

CPencilNetDrops::~CPencilNetDrops() = default;

void CPencilNetDrops::InParts(std::size_t count,
                              const std::function<void(std::size_t task, int part, CDropVisitStamps&)>& run) {
  const int parts = static_cast<int>(std::min<std::size_t>(static_cast<std::size_t>(parts_), count));
  std::atomic<std::size_t> next{0};
  RunInParts(std::max(parts, 1), [&](int part) {
    CDropVisitStamps& stamps = *stamps_[static_cast<std::size_t>(part)];
    for (std::size_t task = next.fetch_add(1); task < count; task = next.fetch_add(1)) {
      PollStop();
      run(task, part, stamps);
    }
  });
}

namespace {

constexpr std::size_t kHeightBlock = 32;

}  // namespace

void CPencilNetDrops::ProbeHeights(std::span<const CDropPoint> points, std::span<double> heights) {
  // Rounds up: 70 points make 3 tasks, the last covering 64 to 69. Tasks write separate elements
  // of `heights`, which must be as long as `points`.
  InParts((points.size() + kHeightBlock - 1) / kHeightBlock, [&](std::size_t task, int, CDropVisitStamps& stamps) {
    for (std::size_t i = task * kHeightBlock, end = std::min(points.size(), i + kHeightBlock); i < end; ++i)
      heights[i] = plan_.ProbeCutterWith(points[i].x, points[i].y, stamps).z;
  });
}

void CPencilNetDrops::PencilHeights(std::span<const CDropPoint> points, std::span<double> heights) {
  InParts((points.size() + kHeightBlock - 1) / kHeightBlock, [&](std::size_t task, int, CDropVisitStamps& stamps) {
    for (std::size_t i = task * kHeightBlock, end = std::min(points.size(), i + kHeightBlock); i < end; ++i)
      heights[i] = static_cast<double>(plan_.DropPencilPointWith(points[i].x, points[i].y, stamps).z);
  });
}

void CPencilNetDrops::KnowNetPoints(const CPencilPoint* list, bool alongY, float lo, float hi, std::int32_t band) {
  // The list and axis are read only while netPoints_ is empty. Later calls reuse the sorted
  // pointers, so the points must live until ForgetAll.
  if (netPoints_.empty()) {
    for (const CPencilPoint* p = list; p; p = p->link) netPoints_.emplace_back(alongY ? p->y : p->x, p);
    std::sort(netPoints_.begin(), netPoints_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  const auto first = std::lower_bound(netPoints_.begin(), netPoints_.end(), lo,
                                      [](const auto& entry, float value) { return entry.first < value; });
  CPencilPoint held;
  for (auto it = first; it != netPoints_.end() && it->first <= hi; ++it) {
    const CPencilPoint& p = *it->second;
    // A real drop is left alone, while a known entry is put again so that it lasts for this band.
    if (!ahead_.Get(p.x, p.y, held, false)) ahead_.Put(p.x, p.y, p, band, true);
  }
}

void CPencilNetDrops::ForgetAll() {
  ahead_.Clear();
  for (CPencilPointTable& table : partTables_) table.Clear();
  netPoints_ = {};
}
