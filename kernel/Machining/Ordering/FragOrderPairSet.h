#pragma once
// A set of frag pairs (two keys packed in 64 bits) in one open-addressed table: the orderer's closeness
// answers are asked for and added by the hundred thousand, and a node per entry made the allocator its
// main cost.

#include <cstdint>
#include <vector>

class FragOrderPairSet {
public:
  bool Contains(std::uint64_t key) const {
    if (key == kEmpty) return hasEmptyKey_;
    if (slots_.empty()) return false;
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return true;
      if (slots_[i] == kEmpty) return false;
    }
  }
  void Insert(std::uint64_t key) {
    if (key == kEmpty) {
      hasEmptyKey_ = true;
      return;
    }
    // At most half full, so every probe run ends soon at an empty slot.
    if (2 * (count_ + 1) > slots_.size()) Grow();
    for (std::size_t i = Slot(key);; i = (i + 1) & mask_) {
      if (slots_[i] == key) return;
      if (slots_[i] == kEmpty) {
        slots_[i] = key;
        ++count_;
        return;
      }
    }
  }
  std::size_t Size() const { return count_ + (hasEmptyKey_ ? 1 : 0); }

private:
  static constexpr std::uint64_t kEmpty = ~std::uint64_t(0);

  // The top bits of a Fibonacci product: both packed keys reach them.
  std::size_t Slot(std::uint64_t key) const { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_); }
  void Grow() {
    std::vector<std::uint64_t> old;
    old.swap(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), kEmpty);
    mask_ = slots_.size() - 1;
    shift_ = 64;
    for (std::size_t n = slots_.size(); n > 1; n >>= 1) --shift_;
    count_ = 0;
    for (const std::uint64_t key : old)
      if (key != kEmpty) Insert(key);
  }

  std::vector<std::uint64_t> slots_;
  std::size_t mask_ = 0;
  int shift_ = 64;
  std::size_t count_ = 0;
  bool hasEmptyKey_ = false;
};
