#pragma once
// What a passes plan records beside its toolpaths: pairs of pass numbers, the first pass paired before the
// second. The linker turns them into the adjacency tree of the toolpaths it links.

#include <cstdint>
#include <utility>
#include <vector>

#include "Database/EntityBase.h"

class CFragAdjacency : public CEntityBase {
public:
  static constexpr std::int32_t kTypeNumber = 9012;
  static constexpr std::int32_t kClassVersion = 2;
  using PassPair = std::pair<std::int32_t, std::int32_t>;

  CFragAdjacency() : CEntityBase(kTypeNumber) {}
  ~CFragAdjacency() override = default;
  // Class version, the base part, the pair count, then each pair first then second.
  void Write(EntityArchive& archive) const override;
  // Any other class version is refused with message 8012.
  void Read(EntityArchive& archive) override;

  // -1, or a number no toolpath carries, stands for no pass.
  void AddPair(std::int32_t first, std::int32_t second) { pairs.emplace_back(first, second); }

  std::vector<PassPair> pairs;
};

void RegisterFragAdjacencyClass();
