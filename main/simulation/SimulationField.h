#pragma once
// The simulated billet as the view draws it: a height field sampled over the simulation grid at the drawing
// step, one vertex per sample (billet frame, with its normal and colour) and a fixed triangle list. After the
// first build only the rows over cells the tool has lowered are computed again, and the view uploads only them.

#include <array>
#include <cstdint>
#include <vector>

#include "simulation/Simulation.h"

struct TFieldVertex {
  float X = 0, Y = 0, Z = 0;
  float NX = 0, NY = 0, NZ = 1;
  std::array<std::uint8_t, 4> Colour{};
  float S = 0, T = 0;  // texture coordinates: a texture repeats every kTextureRepeat mm of the billet
};
static_assert(sizeof(TFieldVertex) == 36, "vertices are uploaded as they are laid out");
inline constexpr double kTextureRepeat = 100.0;

class TSimulationField {
public:
  using TColour = std::array<std::uint8_t, 4>;

  // Uncut samples take the billet's colour, cut ones (material removed inside the billet) the removed colour.
  void SetColours(const TColour& billet, const TColour& removed);

  // Samples the whole grid at `step` millimetres (the grid's own cell size when not positive).
  void Build(const TSimulationGrid& grid, double step);
  // Samples again the rows over `cells` (and their neighbours, whose normals they change); a full build when
  // the grid's sampling no longer matches.
  void Update(const TSimulationGrid& grid, const TCellRect& cells);

  int SamplesX() const { return nx_; }
  int SamplesY() const { return ny_; }
  double Step() const { return step_; }
  bool Empty() const { return vertices_.empty(); }
  const std::vector<TFieldVertex>& Vertices() const { return vertices_; }
  const std::vector<std::uint32_t>& Indices() const { return indices_; }
  const TFieldVertex& At(int a, int b) const { return vertices_[Index(a, b)]; }

  // What the view must upload: everything after a build, else the rows from FirstRow to LastRow.
  struct TPending {
    bool All = false;
    int FirstRow = 1, LastRow = 0;
    bool Nothing() const { return !All && FirstRow > LastRow; }
  };
  TPending TakePending();

private:
  std::size_t Index(int a, int b) const {
    return static_cast<std::size_t>(b) * static_cast<std::size_t>(nx_) + static_cast<std::size_t>(a);
  }
  void SampleRows(const TSimulationGrid& grid, int firstRow, int lastRow, int firstColumn, int lastColumn);
  void NormalsOfRows(int firstRow, int lastRow, int firstColumn, int lastColumn);
  bool Matches(const TSimulationGrid& grid) const;

  std::vector<TFieldVertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::vector<std::uint8_t> removed_;
  int nx_ = 0, ny_ = 0;
  double step_ = 0, minX_ = 0, minY_ = 0;
  double accuracy_ = 0, billetX_ = 0, billetY_ = 0, billetZ_ = 0;
  int countX_ = -1, countY_ = -1;
  TColour billet_{255, 128, 0, 255}, removedColour_{255, 255, 255, 255};
  TPending pending_;
};
