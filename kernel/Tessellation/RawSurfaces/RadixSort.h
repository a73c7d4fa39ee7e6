#pragma once
// Stable radix sort of plain items on a key of `Words` 32-bit words (word 0 the most significant), read through
// `word(item, w)`, which should be a lambda so the loops read keys in place. The key is cut into 11-bit digits,
// three to a word, digit 0 the least significant; the digits of every word are counted in one pass first, and a
// digit that is the same in every item costs no pass. Linear in the item count, and the result is the one
// stable order whatever the number of threads.
//
// Two ways to the same order. Digit by digit: every pass moves all the items by one digit, least significant
// first, shared out among the team's parts. Buckets first: one pass moves the items into buckets by the most
// significant digit that differs, buckets too large for the cache are split again by the next digit, and each
// bucket is then finished digit by digit on its own, inside the cache. The second moves each item through main
// memory two or three times instead of once per digit, which is what limits the sort when many threads sort at
// once; it is taken when several threads share the sort and its buckets spread well enough for the parts to
// share them.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <utility>
#include <vector>

#include "Tessellation/RawSurfaces/WorkTeam.h"

enum class RadixSortWay { kChosen, kDigitByDigit };

namespace radix_sort_detail {

constexpr int kDigitBits = 11, kDigitsPerWord = 3, kBuckets = 1 << kDigitBits;
using CBuckets = std::array<std::uint32_t, kBuckets>;
// A bucket of at most this many items is finished inside the cache, by the digits below the one it was made by.
constexpr std::size_t kCacheItems = std::size_t(1) << 14;
// Below this many a bucket is sorted by comparing whole keys: counting tables would cost more than the items.
constexpr std::size_t kCompareItems = 192;
// The sort goes by buckets first from this many items on, and where no bucket holds more than this many parts'
// worth of the items: the parts take whole buckets.
constexpr std::size_t kLeastBucketedItems = 4 * kCacheItems;
constexpr std::size_t kMostPartsInOneBucket = 2;
// A sort is shared out only where every part gets this many items: each pass of a part fills and lays out a
// table of every bucket and waits for the slowest part, which smaller parts do not pay back (a 47,000-point mesh
// took three times the CPU on eight threads and no less wall than on one).
constexpr std::size_t kLeastItemsPerPart = std::size_t(1) << 16;

template <int Words, class WordOf>
struct CDigits {
  WordOf word;
  // Digit d of the key, counting from the least significant end.
  template <class Item>
  std::uint32_t operator()(const Item& item, int d) const {
    return (word(item, Words - 1 - d / kDigitsPerWord) >> (kDigitBits * (d % kDigitsPerWord))) & (kBuckets - 1);
  }
  template <class Item>
  bool Less(const Item& a, const Item& b) const {
    for (int w = 0; w < Words; ++w) {
      const std::uint32_t x = word(a, w), y = word(b, w);
      if (x != y) return x < y;
    }
    return false;
  }
};

// Turns counts into the first place of every bucket; returns false when one bucket holds all `count` items.
inline bool StartsFromCounts(CBuckets& counts, std::size_t count) {
  std::uint32_t total = 0;
  for (std::uint32_t& c : counts) {
    if (c == count) return false;
    total += std::exchange(c, total);
  }
  return true;
}

// Sorts the `count` items at `items` by digits `top` down to 0, moving them through `other`, which holds as many;
// the result is left at `other` when `intoOther` is set, else at `items`. All the items agree on every digit
// above `top`, so comparing whole keys orders them by the digits that are left.
template <int Words, class WordOf, class Item>
void SortBucket(Item* items, Item* other, std::size_t count, int top, bool intoOther,
                const CDigits<Words, WordOf>& digits, std::uint32_t varying, std::vector<CBuckets>& counts) {
  Item* const result = intoOther ? other : items;
  if (top < 0 || count <= kCompareItems) {
    if (intoOther) std::copy(items, items + count, other);
    if (top >= 0)
      std::stable_sort(result, result + count, [&](const Item& a, const Item& b) { return digits.Less(a, b); });
    return;
  }
  if (count > kCacheItems) {
    // Split by the top digit into `other`, then finish every part of the split on its own.
    CBuckets& starts = counts[static_cast<std::size_t>(top)];
    starts.fill(0);
    for (std::size_t i = 0; i < count; ++i) ++starts[digits(items[i], top)];
    if (!StartsFromCounts(starts, count))
      return SortBucket(items, other, count, top - 1, intoOther, digits, varying, counts);
    const CBuckets first = starts;
    for (std::size_t i = 0; i < count; ++i) other[starts[digits(items[i], top)]++] = items[i];
    for (int bucket = 0; bucket < kBuckets; ++bucket) {
      const std::size_t begin = first[static_cast<std::size_t>(bucket)];
      const std::size_t end = starts[static_cast<std::size_t>(bucket)];
      if (end - begin == 1 && !intoOther) items[begin] = other[begin];
      if (end - begin > 1)
        SortBucket(other + begin, items + begin, end - begin, top - 1, !intoOther, digits, varying, counts);
    }
    return;
  }
  // Every digit that differs anywhere (bit d of `varying`) counted in one pass; each pass that follows moves
  // the items by one digit, least significant first, from one side to the other, starting on the side that
  // makes the last land on `result`.
  int counted[4 * kDigitsPerWord];
  int countedCount = 0;
  for (int d = 0; d <= top; ++d)
    if (varying >> d & 1u) counted[countedCount++] = d;
  for (int k = 0; k < countedCount; ++k) counts[static_cast<std::size_t>(counted[k])].fill(0);
  for (std::size_t i = 0; i < count; ++i)
    for (int k = 0; k < countedCount; ++k) ++counts[static_cast<std::size_t>(counted[k])][digits(items[i], counted[k])];
  int passes[4 * kDigitsPerWord];
  int passCount = 0;
  for (int k = 0; k < countedCount; ++k)
    if (StartsFromCounts(counts[static_cast<std::size_t>(counted[k])], count)) passes[passCount++] = counted[k];
  Item* source = items;
  if ((passCount % 2 == 1) != intoOther) {
    std::copy(items, items + count, other);
    source = other;
  }
  for (int p = 0; p < passCount; ++p) {
    Item* const target = source == items ? other : items;
    CBuckets& starts = counts[static_cast<std::size_t>(passes[p])];
    for (std::size_t i = 0; i < count; ++i) target[starts[digits(source[i], passes[p])]++] = source[i];
    source = target;
  }
}

}  // namespace radix_sort_detail

// Sorts `items` in place, moving them through `room`, which holds `count` items and need not be filled in.
// `stopCheck()` is called twice per key word on the calling thread, between passes, whichever way is taken.
template <int Words, class Item, class WordOf, class StopCheck>
void RadixSort(Item* items, std::size_t count, WordOf word, const StopCheck& stopCheck, CWorkTeam& team, Item* room,
               RadixSortWay way = RadixSortWay::kChosen) {
  using namespace radix_sort_detail;
  static_assert(std::is_trivially_copyable_v<Item> && std::is_trivially_destructible_v<Item>);
  static_assert(Words >= 1 && Words <= 4);
  constexpr int kDigits = Words * kDigitsPerWord;
  const CDigits<Words, WordOf> digits{word};
  const unsigned parts = static_cast<unsigned>(std::clamp<std::size_t>(count / kLeastItemsPerPart, 1, team.Size()));
  // Every digit of every part's items, in the order they come in. One part counts every digit once: a digit's
  // count over all the items does not depend on their order.
  std::vector<std::vector<CBuckets>> partCounts(parts, std::vector<CBuckets>(kDigits));
  team.Run(parts, [&](unsigned part) {
    auto& counts = partCounts[part];
    for (auto& c : counts) c.fill(0);
    const auto [first, last] = PartRange(count, parts, part);
    for (std::size_t i = first; i < last; ++i)
      for (int w = 0; w < Words; ++w) {
        const std::uint32_t value = word(items[i], w);
        const int base = (Words - 1 - w) * kDigitsPerWord;
        ++counts[base][value & 0x7FF];
        ++counts[base + 1][(value >> 11) & 0x7FF];
        ++counts[base + 2][value >> 22];
      }
  });
  auto digitTotal = [&](int d, std::uint32_t bucket) {
    std::uint64_t total = 0;
    for (unsigned part = 0; part < parts; ++part) total += partCounts[part][static_cast<std::size_t>(d)][bucket];
    return total;
  };
  // Each pass splits the items into the team's parts in their current order: every part counts its digits, the
  // buckets are laid out part after part, and every part moves its items in order, so the result is the one
  // stable order whatever the number of parts.
  auto movePass = [&](Item* from, Item* to, int d, bool countsCurrent) {
    const auto digitOf = [&digits, d](const Item& item) { return digits(item, d); };
    if (!countsCurrent)
      team.Run(parts, [&](unsigned part) {
        CBuckets& c = partCounts[part][static_cast<std::size_t>(d)];
        c.fill(0);
        const auto [first, last] = PartRange(count, parts, part);
        for (std::size_t i = first; i < last; ++i) ++c[digitOf(from[i])];
      });
    std::uint32_t total = 0;
    for (int bucket = 0; bucket < kBuckets; ++bucket)
      for (unsigned part = 0; part < parts; ++part)
        total += std::exchange(partCounts[part][static_cast<std::size_t>(d)][static_cast<std::size_t>(bucket)], total);
    team.Run(parts, [&](unsigned part) {
      CBuckets& c = partCounts[part][static_cast<std::size_t>(d)];
      const auto [first, last] = PartRange(count, parts, part);
      for (std::size_t i = first; i < last; ++i) to[c[digitOf(from[i])]++] = from[i];
    });
  };

  // The digits that differ among the items, the most significant of them, and the largest of its buckets.
  std::uint32_t varying = 0;
  for (int d = 0; d < kDigits && count > 0; ++d)
    if (digitTotal(d, digits(items[0], d)) != count) varying |= 1u << d;
  const int top = std::bit_width(varying) - 1;
  std::uint64_t largest = 0;
  for (std::uint32_t bucket = 0; top >= 0 && bucket < kBuckets; ++bucket)
    largest = std::max(largest, digitTotal(top, bucket));
  // One thread is not held back by memory: there the digit-by-digit passes, fewer in all, are the quicker.
  const bool byBuckets = way == RadixSortWay::kChosen && parts > 1 && count >= kLeastBucketedItems &&
                         top >= 0 && largest * parts <= kMostPartsInOneBucket * count;
  if (byBuckets) {
    // Bucket b's place runs from its start to the next start; each part finishes the buckets that start in its
    // share of the items.
    std::vector<std::size_t> starts(kBuckets + 1, count);
    for (std::uint32_t bucket = 0, at = 0; bucket < kBuckets; ++bucket) {
      starts[bucket] = at;
      at += static_cast<std::uint32_t>(digitTotal(top, bucket));
    }
    stopCheck();
    movePass(items, room, top, true);
    for (int check = 1; check < 2 * Words; ++check) stopCheck();
    team.Run(parts, [&](unsigned part) {
      std::vector<CBuckets> counts(static_cast<std::size_t>(kDigits));
      const auto [first, last] = PartRange(count, parts, part);
      for (std::size_t bucket = 0; bucket < kBuckets; ++bucket) {
        const std::size_t begin = starts[bucket], end = starts[bucket + 1];
        if (begin < first || begin >= last || begin == end) continue;
        SortBucket(room + begin, items + begin, end - begin, top - 1, true, digits, varying, counts);
      }
    });
    return;
  }
  Item* from = items;
  Item* to = room;
  bool countsCurrent = true;
  for (int digit = 0; digit < kDigits; ++digit) {
    // Twice per key word: a pass is cheap, and a check dear.
    if (digit % kDigitsPerWord != kDigitsPerWord - 1) stopCheck();
    if (count == 0 || digitTotal(digit, digits(from[0], digit)) == count) continue;
    movePass(from, to, digit, countsCurrent);
    countsCurrent = parts == 1;
    std::swap(from, to);
  }
  if (from != items)
    team.Run(parts, [&](unsigned part) {
      const auto [first, last] = PartRange(count, parts, part);
      std::copy(from + first, from + last, items + first);
    });
}
