/*
 * Turns the simulation grid into a triangle mesh whose vertices are computed again only around the
 * cells the tool has touched. Build lays out samples, triangles and normals; Update then samples
 * the block over a cell rectangle again, or builds anew when the grid's dimensions differ from the
 * remembered ones. Both record what changed, and the record grows until TakePending hands it over
 * and clears it. removed_ runs parallel to vertices_, so colours can change without the grid.
 */
#include "simulation/SimulationField.h"

#include <algorithm>
#include <cmath>

void TSimulationField::SetColours(const TColour& billet, const TColour& removed) {
  billet_ = billet;
  removedColour_ = removed;
  for (std::size_t k = 0; k < vertices_.size(); ++k) vertices_[k].Colour = removed_[k] ? removedColour_ : billet_;
  if (!vertices_.empty()) pending_.All = true;
}

bool TSimulationField::Matches(const TSimulationGrid& grid) const {
  return !vertices_.empty() && grid.Accuracy() == accuracy_ && grid.BilletX() == billetX_ &&
         grid.BilletY() == billetY_ && grid.BilletZ() == billetZ_ && grid.CountX() == countX_ &&
         grid.CountY() == countY_;
}

void TSimulationField::Build(const TSimulationGrid& grid, double step) {
  accuracy_ = grid.Accuracy();
  billetX_ = grid.BilletX();
  billetY_ = grid.BilletY();
  billetZ_ = grid.BilletZ();
  countX_ = grid.CountX();
  countY_ = grid.CountY();
  step_ = step > 0 ? step : accuracy_;
  const TSimulationGrid::TSampling sampling = grid.Sampling();
  minX_ = sampling.MinX;
  minY_ = sampling.MinY;
  // The small tolerance keeps a last sample that the division would leave just short of a whole
  // step. From -0.4 to 100.4 at step 0.2 there are 504 steps, hence 505 samples.
  const auto count = [this](double from, double to) {
    if (!(step_ > 0) || !std::isfinite(step_) || !(to >= from)) return 0;
    return static_cast<int>(std::floor((to - from) / step_ + 1e-6)) + 1;
  };
  nx_ = count(sampling.MinX, sampling.MaxX);
  ny_ = count(sampling.MinY, sampling.MaxY);
  // Both directions need two samples: there are no triangles otherwise, and NormalsOfRows would
  // divide by zero.
  if (nx_ < 2 || ny_ < 2) nx_ = ny_ = 0;
  const std::size_t samples = static_cast<std::size_t>(nx_) * static_cast<std::size_t>(ny_);
  vertices_.assign(samples, TFieldVertex{});
  removed_.assign(samples, 0);
  indices_.clear();
  if (samples == 0) {
    pending_ = {true, 1, 0};
    return;
  }
  indices_.reserve(static_cast<std::size_t>(nx_ - 1) * static_cast<std::size_t>(ny_ - 1) * 6);
  for (int b = 0; b + 1 < ny_; ++b)
    for (int a = 0; a + 1 < nx_; ++a) {
      const auto k = static_cast<std::uint32_t>(Index(a, b));
      const auto up = static_cast<std::uint32_t>(Index(a, b + 1));
      // The two triangles of a square share the diagonal from k to up + 1 and both run
      // counter-clockwise seen from above.
      indices_.insert(indices_.end(), {k, k + 1, up + 1, k, up + 1, up});
    }
  SampleRows(grid, 0, ny_ - 1, 0, nx_ - 1);
  // The heights must be in place first, since each normal reads its neighbours.
  NormalsOfRows(0, ny_ - 1, 0, nx_ - 1);
  pending_ = {true, 1, 0};
}

void TSimulationField::Update(const TSimulationGrid& grid, const TCellRect& cells) {
  if (!Matches(grid)) {
    // step_ is reused, so a new drawing step takes effect only through Build.
    Build(grid, step_);
    return;
  }
  if (cells.Empty()) return;
  // The samples whose nearest cell lies in the rectangle, one more on each side for rounding at cell edges.
  const double acc = accuracy_;
  const auto first = [&](int cell, double origin) {
    return static_cast<int>(std::ceil(((cell - 0.5) * acc - origin) / step_)) - 1;
  };
  const auto last = [&](int cell, double origin) {
    return static_cast<int>(std::floor(((cell + 0.5) * acc - origin) / step_)) + 1;
  };
  // With 0.2 cells, origin -0.4 and step 0.6, cell 10 covers x from 1.9 to 2.1; the quotients 3.83
  // and 4.17 become samples 3 to 5, around sample 4 at 2.0.
  const int a0 = std::max(0, first(cells.MinI, minX_)), a1 = std::min(nx_ - 1, last(cells.MaxI, minX_));
  const int b0 = std::max(0, first(cells.MinJ, minY_)), b1 = std::min(ny_ - 1, last(cells.MaxJ, minY_));
  if (a0 > a1 || b0 > b1) return;
  SampleRows(grid, b0, b1, a0, a1);
  // A sample's normal follows its neighbours, so the ring around the resampled block changes too.
  const int nb0 = std::max(0, b0 - 1), nb1 = std::min(ny_ - 1, b1 + 1);
  NormalsOfRows(nb0, nb1, std::max(0, a0 - 1), std::min(nx_ - 1, a1 + 1));
  if (pending_.All) return;
  if (pending_.FirstRow > pending_.LastRow) {
    pending_.FirstRow = nb0;
    pending_.LastRow = nb1;
  } else {
    // One range holds the changes so far: rows 10 to 12 and then 40 to 42 become 10 to 42,
    // unchanged rows included.
    pending_.FirstRow = std::min(pending_.FirstRow, nb0);
    pending_.LastRow = std::max(pending_.LastRow, nb1);
  }
}

void TSimulationField::SampleRows(const TSimulationGrid& grid, int firstRow, int lastRow, int firstColumn,
                                  int lastColumn) {
  for (int b = firstRow; b <= lastRow; ++b) {
    const double y = minY_ + b * step_;
    for (int a = firstColumn; a <= lastColumn; ++a) {
      const double x = minX_ + a * step_;
      const TSimulationGrid::TSample sample = grid.Sample(x, y);
      const std::size_t k = Index(a, b);
      TFieldVertex& v = vertices_[k];
      v.X = static_cast<float>(x);
      v.Y = static_cast<float>(y);
      v.Z = static_cast<float>(sample.Z);
      v.S = static_cast<float>(x / kTextureRepeat);
      v.T = static_cast<float>(y / kTextureRepeat);
      removed_[k] = sample.Removed;
      v.Colour = sample.Removed ? removedColour_ : billet_;
    }
  }
}

void TSimulationField::NormalsOfRows(int firstRow, int lastRow, int firstColumn, int lastColumn) {
  for (int b = firstRow; b <= lastRow; ++b) {
    const int down = std::max(0, b - 1), up = std::min(ny_ - 1, b + 1);
    for (int a = firstColumn; a <= lastColumn; ++a) {
      const int left = std::max(0, a - 1), right = std::min(nx_ - 1, a + 1);
      // Slopes are central differences, one-sided at the borders. Heights of 0 on the left and -2
      // on the right at step 0.5 give a slope of -2, hence NX 0.894 and NZ 0.447 where Y is level.
      const float dzdx = (At(right, b).Z - At(left, b).Z) / static_cast<float>((right - left) * step_);
      const float dzdy = (At(a, up).Z - At(a, down).Z) / static_cast<float>((up - down) * step_);
      const float length = std::sqrt(dzdx * dzdx + dzdy * dzdy + 1.0f);
      TFieldVertex& v = vertices_[Index(a, b)];
      v.NX = -dzdx / length;
      v.NY = -dzdy / length;
      v.NZ = 1.0f / length;
    }
  }
}

TSimulationField::TPending TSimulationField::TakePending() {
  const TPending pending = pending_;
  pending_ = {};
  return pending;
}
