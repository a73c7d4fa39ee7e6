#pragma once
// Material-removal simulation: the billet top as a grid of integer heights (0.0001 mm) into which the tool's
// shape is stamped along every move of every enabled plan, run in slices between which the window repaints.

#include <QString>

#include <cstdint>
#include <vector>

#include "geometry/ArcInterpolator.h"
#include "model/MachiningTypes.h"

class TMachiningList;
class TToolOffsets;


// The cell size for a billet: the option, enlarged by the ratio of the cell count to 600000 when larger.
double SimulationCellSize(double option, double billetX, double billetY);

// The drawn and stamped tool of a tool-table entry, with the fallbacks for values that are not positive.
struct TSimTool {
  double Radius = 3.175;
  bool BallNose = false;
  double FluteLength = 25, ShankLength = 25;
};
TSimTool SimToolFromTable(const TToolOffsets& tools, int number);

// The drawn tool: a sphere of the radius with the flute and shaft cylinders above it (local y up the axis).
struct TSimToolShape {
  double SphereRadius = 0, FluteHeight = 0, FluteY = 0, ShaftHeight = 0, ShaftY = 0;
};
TSimToolShape ShapeSimTool(const TSimTool& tool);

// Heights of the tool above its tip at each cell offset [x][y], in 0.0001 mm; -10000 outside the tool.
TToolArray BuildToolHeightTable(double radius, bool ballNose, double cellSize);

// A rectangle of cells, inclusive; empty while MinI > MaxI.
struct TCellRect {
  int MinI = 1, MinJ = 1, MaxI = 0, MaxJ = 0;
  bool Empty() const { return MinI > MaxI || MinJ > MaxJ; }
  void Widen(int i0, int j0, int i1, int j1);
};

class TSimulationGrid {
public:
  // A fresh billet top: (round(X / cell) + 1) x (round(Y / cell) + 1) cells, each at rnd(base * 10000) apart
  // from the last row and column, which start at 0.
  void Reset(double cellOption, double billetX, double billetY, double billetZ, double base = 0);

  double Accuracy() const { return accuracy_; }
  int CountX() const { return countX_; }
  int CountY() const { return countY_; }
  double BilletX() const { return billetX_; }
  double BilletY() const { return billetY_; }
  double BilletZ() const { return billetZ_; }
  std::int32_t Cell(int i, int j) const { return cells_[Index(i, j)]; }

  // Height in mm at the nearest cell; false outside the grid.
  bool HeightAt(double x, double y, double& z) const;
  void LowerCell(int i, int j, std::int32_t h);

  // What the height field draws at (x, y): the cell height, or -billet Z outside (the side walls); `removed`
  // when material has been cut there inside the billet's edges.
  struct TSample {
    double Z = 0;
    bool Removed = false;
  };
  TSample Sample(double x, double y) const;

  // The drawn height field's sampling: X from -2 cells to round(billet X) + 2 cells, Y from -1 cell.
  struct TSampling {
    double MinX = 0, MaxX = 0, MinY = 0, MaxY = 0;
  };
  TSampling Sampling() const;

  void SelectTool(const TSimTool& tool);
  const TSimTool& Tool() const { return tool_; }
  const TToolArray& ToolTable() const { return table_; }

  // Lowers the cells under the tool with its tip at (x, y, z), billet frame.
  void StampTool(double x, double y, double z);
  // The cells a stamp may have lowered since the last call (or since Reset), clipped to the grid.
  TCellRect TakeChanged();
  // Stamps the tool one cell apart along the move and at both ends; the count of the stamps between them
  // (0: the drawn grid need not be rebuilt).
  int SimulateCut(const TVector3f& from, const TVector3f& to);

  // The tool model's scene position for a tip at `point` (billet frame): its sphere's centre.
  TVector3f ToolScenePosition(const TVector3f& point) const;

private:
  std::size_t Index(int i, int j) const {
    return static_cast<std::size_t>(i) * static_cast<std::size_t>(countY_ + 1) + static_cast<std::size_t>(j);
  }
  double accuracy_ = 0.2, billetX_ = 0, billetY_ = 0, billetZ_ = 0;
  int countX_ = 0, countY_ = 0;
  std::vector<std::int32_t> cells_;
  TSimTool tool_;
  TToolArray table_;
  TCellRect changed_;
};

// One simulation run over the enabled plans in list order, moved on by the window's timer one slice at a time;
// a slice ends where the screen is to be refreshed (every 11th move, every 201st with turbo).
class TSimulationRun {
public:
  enum class TSlice { Refresh, Paused, Finished };

  TSimulationRun(TSimulationGrid& grid, const TToolOffsets& tools) : grid_(grid), tools_(tools) {}

  // False when no plan is enabled (nothing runs; the page says there is nothing to simulate).
  bool Start(const TMachiningList& plans, double arcStepSize);
  TSlice RunSlice();

  // The go button released: the run ends at its next move.
  void Stop() { going_ = false; }
  void SetPaused(bool paused) { paused_ = paused; }
  bool Paused() const { return paused_; }
  bool Running() const { return running_; }
  // Set when a run has ended, completed or stopped.
  bool Simulated() const { return simulated_; }
  void ClearSimulated() { simulated_ = false; }
  void SetTurbo(bool turbo) { turbo_ = turbo; }
  // While paused, a held Escape lets the run go on move by move.
  void SetEscapeHeld(bool held) { escapeHeld_ = held; }
  // The drawn grid's sampling step for the speed position: finer at low speeds.
  void SetSpeed(int position);
  void RestoreStep() { samplingStep_ = grid_.Accuracy(); }
  double SamplingStep() const { return samplingStep_; }

  // Where the tool model stands (billet frame) and whether the drawn grid must be rebuilt since last asked.
  const TVector3f& ToolPoint() const { return toolPoint_; }
  bool TakeGridChanged();

private:
  void SimulateMove();
  void CutTo(const TVector3f& point);
  bool NextPlan();

  TSimulationGrid& grid_;
  const TToolOffsets& tools_;
  std::vector<const TPathArray*> paths_;
  std::vector<int> counts_;
  std::size_t plan_ = 0;
  int move_ = 0;
  TVector3f current_, toolPoint_;
  double arcStep_ = 0.3, samplingStep_ = 0.2;
  int turboCount_ = 200;
  bool going_ = false, paused_ = false, running_ = false, simulated_ = false, turbo_ = true;
  bool escapeHeld_ = false, gridChanged_ = false;
};
