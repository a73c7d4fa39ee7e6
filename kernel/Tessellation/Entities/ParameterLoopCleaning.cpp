#include "Tessellation/Entities/ParameterLoopCleaning.h"

namespace {

// Not strictly between: at or beyond one of the two.
bool NotStrictlyBetween(double x, double a, double b) { return (x >= a && x >= b) || (x <= a && x <= b); }

}  // namespace

bool IsDegenerateParameterVertex(const CVector2d& a, const CVector2d& b, const CVector2d& c) {
  if (a == b || a == c) return true;
  if (a.x == b.x && a.x == c.x && NotStrictlyBetween(a.y, b.y, c.y)) return true;
  return a.y == b.y && a.y == c.y && NotStrictlyBetween(a.x, b.x, c.x);
}

void RemoveDegenerateParameterVertices(std::vector<CGridVal>& words, const CVector2d* points) {
  auto at = [&](std::size_t i) -> const CVector2d& { return points[GridVal::Index(words[i])]; };
  for (;;) {
    const std::size_t before = words.size();
    std::size_t n = words.size();
    if (n == 0) return;
    if (!(at(0) == at(n - 1))) {
      if (n < 3) return;
      if (IsDegenerateParameterVertex(at(n - 1), at(n - 2), at(0))) words.pop_back();
      else if (IsDegenerateParameterVertex(at(0), at(n - 1), at(1))) words.erase(words.begin());
    } else {
      if (n < 4) return;
      if (IsDegenerateParameterVertex(at(n - 1), at(n - 2), at(1))) words.pop_back();
    }
    n = words.size();
    for (std::size_t i = n >= 2 ? n - 2 : 0; i >= 1 && i + 1 < words.size(); --i)
      if (IsDegenerateParameterVertex(at(i), at(i - 1), at(i + 1))) words.erase(words.begin() + static_cast<long>(i));
    if (words.size() == before) return;
  }
}
