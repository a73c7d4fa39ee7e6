#pragma once
// The identity of an entity inside one database: a signed 32-bit number, 0 meaning no entity.

#include <compare>
#include <cstdint>
#include <functional>

class CEntityKey {
public:
  constexpr CEntityKey() = default;
  constexpr CEntityKey(std::int32_t value) : value_(value) {}

  constexpr std::int32_t Value() const { return value_; }
  constexpr bool IsNull() const { return value_ == 0; }

  friend constexpr bool operator==(CEntityKey a, CEntityKey b) = default;
  friend constexpr auto operator<=>(CEntityKey a, CEntityKey b) = default;

private:
  std::int32_t value_ = 0;
};

template <>
struct std::hash<CEntityKey> {
  std::size_t operator()(CEntityKey key) const noexcept { return std::hash<std::int32_t>()(key.Value()); }
};
