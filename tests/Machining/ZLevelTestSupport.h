#pragma once
// Synthetic Z-level states for the stepdown, extraction and chase tests: a surface collection of given
// triangles, a weave over a square with a flat cutter, and a state holding one level over it.

#include <cmath>
#include <memory>
#include <vector>

#include "BoxSetTestSupport.h"
#include "Machining/AreaOffset/ZLevelState.h"
#include "Runtime/LogLineCollector.h"
#include "Runtime/LogSink.h"
#include "Runtime/ThreadDatabase.h"

namespace zlevel_testing {

using drop_oracle::Triangle;

// A dome of radius rho centred at the origin, its rim at z = 0: `rings` bands of `sectors` quads.
inline std::vector<Triangle> Hemisphere(double rho, int rings, int sectors) {
  const auto at = [&](int i, int j) {
    const double polar = (M_PI / 2) * i / rings, azimuth = 2 * M_PI * j / sectors;
    return CVector3f(float(rho * std::sin(polar) * std::cos(azimuth)), float(rho * std::sin(polar) * std::sin(azimuth)),
                     float(rho * std::cos(polar)));
  };
  std::vector<Triangle> out;
  for (int i = 0; i < rings; ++i)
    for (int j = 0; j < sectors; ++j) {
      const CVector3f a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
      if (i > 0) out.push_back({{a, b, c}});
      out.push_back({{a, c, d}});
    }
  return out;
}

// An axis-aligned block [x0, x1] x [y0, y1] x [0, h]: its flat top and four walls.
inline std::vector<Triangle> Block(float x0, float x1, float y0, float y1, float h) {
  const CVector3f p[8] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0},
                          {x0, y0, h}, {x1, y0, h}, {x1, y1, h}, {x0, y1, h}};
  const auto quad = [&](int a, int b, int c, int d, std::vector<Triangle>& out) {
    out.push_back({{p[a], p[b], p[c]}});
    out.push_back({{p[a], p[c], p[d]}});
  };
  std::vector<Triangle> out;
  quad(4, 5, 6, 7, out);
  quad(0, 1, 5, 4, out);
  quad(1, 2, 6, 5, out);
  quad(2, 3, 7, 6, out);
  quad(3, 0, 4, 7, out);
  return out;
}

// Fibres `spacing` apart over [-half, half]^2, the box open over it in every height.
inline CWeave SquareWeave(float half, float spacing, const CCutterShape& cutter) {
  CWeave weave;
  CBox3f rect(CVector3f(-half, -half, 0), CVector3f(half, half, 0));
  weave.ConstructOverRect(rect, 0.0f, spacing);
  weave.cutter = cutter;
  weave.box = CBox3f(CVector3f(-half - 2 * spacing, -half - 2 * spacing, -1e6f),
                     CVector3f(half + 2 * spacing, half + 2 * spacing, 1e6f));
  return weave;
}

class ZLevelFixture : public boxset_testing::BoxSetFixture {
protected:
  void SetUp() override {
    BoxSetFixture::SetUp();
    auto sink = std::make_unique<CLogSink>();
    sink->AttachReceiver(&log);
    db->SetLogSink(std::move(sink));
    SetThreadDatabase(db.get());
  }
  void TearDown() override { SetThreadDatabase(nullptr); }

  // The state over the triangles with one level at height z0 (its region filled there, unless it is fresh).
  void MakeState(const std::vector<Triangle>& triangles, const CCutterShape& cutter, float half, float spacing) {
    const CEntityKey surface = Surface([&](CTriangulatedSurface& s) { boxset_testing::FillTriangles(s, triangles); });
    model = Model(Collection({surface}));
    state = std::make_unique<CZLevelState>();
    state->database = db.get();
    state->surfaces = model.get();
    state->surfaceBoxSet = model.get();
    state->cutter = cutter;
    const CWeave weave = SquareWeave(half, spacing, cutter);
    state->levels.emplace_back(weave, 0.0);
    state->prevWeave.CopySetup(weave);
    state->scratchWeave.CopySetup(weave);
  }

  CZLevel& First() { return state->levels.front(); }

  // Puts the first level at z0 with its region there, as a level that has been stepped before.
  void PlaceLevel(double z0) {
    CZLevel& level = First();
    CProgressScope silent = CProgressScope::ConstructSilent();
    level.SetZLevelAndAddSurfaces(z0 - state->parameters.ToolThicknessZ, *model, silent);
    level.z = level.zCopy = z0;
    level.firstLevel = false;
  }

  std::vector<CString> LinesStartingWith(const char16_t* prefix) const {
    std::vector<CString> out;
    const CString p(prefix);
    for (const auto& line : log.Lines())
      if (line.text.Find(p) != -1) out.push_back(line.text);
    return out;
  }

  CLogLineCollector log;
  std::unique_ptr<EvaBoxSet> model;
  std::unique_ptr<CZLevelState> state;
};

}  // namespace zlevel_testing
