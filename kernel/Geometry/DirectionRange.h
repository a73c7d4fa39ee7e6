#pragma once
// One element of a finished region hull with the range of its outward directions, in diamond angles ([0, 4)).
// Two elements can hold the region's widest pair only when one's range meets the other's reversed range.

struct CDirectionRange {
  int node = -1;  // the hull vertex or arc centre the range belongs to
  double start = 0.0;
  double extent = 0.0;    // end minus start, once round when the end lies below the start
  double opposite = 0.0;  // start of the reversed range

  // The range turning counter-clockwise from start to end.
  static CDirectionRange Between(int node, double start, double end);
  static bool IsAntipodal(const CDirectionRange& r1, const CDirectionRange& r2);

  static constexpr double kAngleTolerance = 0.0001;
};
