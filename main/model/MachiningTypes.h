#pragma once
// The enumerations of moves, strategies and plan states, with the ordinals the files store, and the move
// record of a computed toolpath.

#include <QString>

#include <array>
#include <cstddef>
#include <utility>
#include <cstdint>
#include <vector>

#include "base/OptionEnumerations.h"
#include "base/Vector3f.h"
#include "model/MoveKind.h"

enum class TCNCMoveType : std::uint8_t {
  cncZFeed, cncContourMove, cncRoughingMove, cncRapid, cncSelectRoughTool, cncSelectTool, cncSetZPlane,
  cncContourArc
};

enum class TMachiningType : std::uint8_t {
  mtAreaClear, mtHorizontalArea, mtRasterRoughing, mtRaster, mtCornerOffset, mtConstStepover, mtPencil,
  mtParallelPencil, mtWaterLine, mtSpiral, mtCombi, mtBaseRaster
};
inline constexpr int kMachiningTypeCount = 12;
// The type of a plan that names none, as a new plan of the list and a plan list without its type have it.
inline constexpr TMachiningType kNewPlanType = TMachiningType::mtRaster;

enum class TStatus : std::uint8_t { stEnabled, stDisabled, stReCalculate };

struct TCNCMove {
  TVector3f EndV;
  TVector3f CentreV;
  TVector3f NormalV;
  TCNCMoveType CNCMovetype = TCNCMoveType::cncZFeed;
  bool FirstPass = false;
  TMoveKind Kind = TMoveKind::Cut;
};

// The moves of a plan. Growth goes through realloc, so that a long toolpath's array is extended in place (the
// system remaps its pages) instead of being copied into fresh memory at every doubling.
class TPathArray {
public:
  TPathArray() = default;
  TPathArray(const TPathArray& other) { *this = other; }
  TPathArray(TPathArray&& other) noexcept { swap(other); }
  TPathArray& operator=(const TPathArray& other);
  TPathArray& operator=(TPathArray&& other) noexcept {
    TPathArray(std::move(other)).swap(*this);
    return *this;
  }
  ~TPathArray();

  std::size_t size() const { return size_; }
  std::size_t capacity() const { return capacity_; }
  bool empty() const { return size_ == 0; }
  const TCNCMove* data() const { return data_; }
  const TCNCMove* begin() const { return data_; }
  const TCNCMove* end() const { return data_ + size_; }
  const TCNCMove& operator[](std::size_t i) const { return data_[i]; }
  // Precondition: not empty.
  TCNCMove& Back() { return data_[size_ - 1]; }

  // Exactly `count` places; never shrinks.
  void reserve(std::size_t count);
  void push_back(const TCNCMove& move) {
    if (size_ == capacity_) reserve(capacity_ == 0 ? 1 : 2 * capacity_);
    data_[size_++] = move;
  }
  void clear() { size_ = 0; }
  void swap(TPathArray& other) noexcept {
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
  }

private:
  TCNCMove* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};
using TToolArray = std::vector<std::vector<std::int32_t>>;
