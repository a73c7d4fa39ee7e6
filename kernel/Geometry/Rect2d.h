#pragma once
// An axis-aligned rectangle in doubles.

struct CRect2d {
  double xmin = 0.0, xmax = 0.0, ymin = 0.0, ymax = 0.0;

  constexpr bool operator==(const CRect2d& o) const {
    return xmin == o.xmin && xmax == o.xmax && ymin == o.ymin && ymax == o.ymax;
  }
};
