// Toolkit B-spline curves and surfaces evaluated beside Open CASCADE's B-splines built from the same control
// data: clamped, rational, unclamped and periodic, points (and surface normals) within 1e-9.

#include "support/PeerAbsent.h"
#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaSurface.h"
#include "GAXOModel.h"

#ifdef MILLROOK_HAVE_OCCT
#include <Geom_BSplineCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColStd_Array2OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>
#endif

using namespace gaxo_testing;

namespace {

#ifdef MILLROOK_HAVE_OCCT

CVector3d FromPeer(const gp_XYZ& p) { return {p.X(), p.Y(), p.Z()}; }

// Control data of one curve in the toolkit's form: distinct knots with multiplicities.
struct CurveData {
  int degree;
  std::vector<CVector3d> poles;
  std::vector<double> weights;  // empty: polynomial
  std::vector<double> knots;
  // One per knot. For a curve that is not periodic they add up to poles + degree + 1, so seven
  // poles of degree 3 need 11.
  std::vector<int> multiplicities;
};

// The peer's arrays count from 1, hence the shift by one in each loop.
Handle(Geom_BSplineCurve) PeerCurve(const CurveData& d, bool periodic = false) {
  const int n = static_cast<int>(d.poles.size()), k = static_cast<int>(d.knots.size());
  TColgp_Array1OfPnt poles(1, n);
  TColStd_Array1OfReal weights(1, n), knots(1, k);
  TColStd_Array1OfInteger mults(1, k);
  for (int i = 0; i < n; ++i) {
    const CVector3d& p = d.poles[static_cast<std::size_t>(i)];
    poles(i + 1) = gp_Pnt(p.x, p.y, p.z);
    // Equal weights cancel out, so a polynomial curve can go through the same constructor as a
    // rational one.
    weights(i + 1) = d.weights.empty() ? 1.0 : d.weights[static_cast<std::size_t>(i)];
  }
  for (int i = 0; i < k; ++i) {
    knots(i + 1) = d.knots[static_cast<std::size_t>(i)];
    mults(i + 1) = d.multiplicities[static_cast<std::size_t>(i)];
  }
  return new Geom_BSplineCurve(poles, weights, knots, mults, d.degree, periodic);
}

// The same curve in a non-periodic form, as the toolkit would store it.
CurveData Stored(const Handle(Geom_BSplineCurve)& peer) {
  // The peer must already be non-periodic. Weights are filled in every case, so the result is
  // stored as a rational curve even if they are all equal.
  CurveData d{peer->Degree(), {}, {}, {}, {}};
  for (int i = 1; i <= peer->NbPoles(); ++i) {
    d.poles.push_back(FromPeer(peer->Pole(i).XYZ()));
    d.weights.push_back(peer->Weight(i));
  }
  for (int i = 1; i <= peer->NbKnots(); ++i) {
    d.knots.push_back(peer->Knot(i));
    d.multiplicities.push_back(peer->Multiplicity(i));
  }
  return d;
}

class GAXOPeerSplinesTest : public GAXOModel {
protected:
  CEntityKey Curve(const CurveData& d) {
    // A generic lambda, because the polynomial and the rational class share these fields and the
    // weights alone are added separately.
    const auto fill = [&](auto& c) {
      c.degree = d.degree;
      c.controlPointCount = static_cast<std::int32_t>(d.poles.size());
      for (const CVector3d& p : d.poles) {
        c.x.push_back(p.x);
        c.y.push_back(p.y);
        c.z.push_back(p.z);
      }
      c.knots.count = static_cast<std::int32_t>(d.knots.size());
      c.knots.values = d.knots;
      c.knots.multiplicities.assign(d.multiplicities.begin(), d.multiplicities.end());
    };
    if (d.weights.empty()) return Make<CGAXOBSplineCurveWithKnots>(fill);
    return Make<CGAXORationalBSplineCurveWithKnots>([&](auto& c) {
      fill(c);
      c.weights = d.weights;
    });
  }

  void ExpectSameCurve(CEntityKey key, const Handle(Geom_BSplineCurve)& peer) {
    // Makes an evaluator once just to see whether it is refused, so a failure shows the message id
    // and line instead of an escaped exception. The assertion leaves only this helper; the calling
    // test goes on to its next curve.
    ASSERT_EQ(FailureOf(key), (std::pair<int, int>{0, 0}));
    auto curve = Evaluator<EvaCurve>(key);
    EXPECT_NEAR(curve->ParameterRange().lo, peer->FirstParameter(), 1e-12);
    EXPECT_NEAR(curve->ParameterRange().hi, peer->LastParameter(), 1e-12);
    for (int i = 0; i <= 100; ++i) {
      // Both curves are sampled at the same parameter, so they must agree in parametrisation and
      // not just in shape.
      const double t = peer->FirstParameter() + (peer->LastParameter() - peer->FirstParameter()) * i / 100;
      gp_Pnt p;
      gp_Vec d;
      peer->D1(t, p, d);
      ExpectNearPoint(curve->PointAt(t), FromPeer(p.XYZ()), 1e-9, "point");
      // At the last parameter only the point is compared.
      if (i < 100) ExpectNearPoint(curve->DerivativeAt(t, 0), FromPeer(d.XYZ()), 1e-9, "derivative");
    }
  }
};

// The poles leave every plane and are spaced unevenly, so swapped coordinates or poles would show.
// The same n gives the same poles each time, which lets a test build both sides separately.
std::vector<CVector3d> Wavy(int n) {
  std::vector<CVector3d> poles;
  for (int i = 0; i < n; ++i) poles.push_back({1.5 * i, std::sin(i * 1.3) * 4, 0.2 * i * i - i});
  return poles;
}

TEST_F(GAXOPeerSplinesTest, CurvesMatchOpenCascade) {
  const CurveData clamped{3, Wavy(7), {}, {0, 1, 2.5, 3, 4}, {4, 1, 1, 1, 4}};
  // The traces stay in force until the test ends, so a failure in a later case lists the earlier
  // labels as well.
  SCOPED_TRACE("clamped");
  ExpectSameCurve(Curve(clamped), PeerCurve(clamped));
  CurveData rational = clamped;
  rational.weights = {1, 0.5, 2, 1.5, 0.75, 1, 3};
  SCOPED_TRACE("rational");
  ExpectSameCurve(Curve(rational), PeerCurve(rational));
  // A degree-2 curve with a double interior knot.
  const CurveData kinked{2, Wavy(6), {0.5, 1.2, 2.2, 2.3, 3, 1}, {0, 1, 2, 3}, {3, 2, 1, 3}};
  SCOPED_TRACE("kinked rational");
  // The double knot at 1 leaves a curve of degree 2 continuous but with a jump in its derivative.
  // Samples over [0, 3] fall at 0.99 and 1.02, so none lands on the jump, where the two sides
  // could differ.
  ExpectSameCurve(Curve(kinked), PeerCurve(kinked));
  // Periodic: the toolkit stores the peer's non-periodic form of it; evaluated beside the periodic original.
  const CurveData loop{3, Wavy(6), {1, 2, 0.5, 1, 1.5, 0.8}, {0, 1, 2, 3, 4, 5, 6}, {1, 1, 1, 1, 1, 1, 1}};
  // A periodic curve counts its first and last knot as one: seven simple knots give 7 - 1 = 6
  // poles.
  const Handle(Geom_BSplineCurve) periodic = PeerCurve(loop, true);
  // SetNotPeriodic changes the curve in place, so it works on a copy and the periodic one stays as
  // the reference.
  Handle(Geom_BSplineCurve) opened = Handle(Geom_BSplineCurve)::DownCast(periodic->Copy());
  opened->SetNotPeriodic();
  SCOPED_TRACE("periodic");
  ExpectSameCurve(Curve(Stored(opened)), periodic);
}

TEST_F(GAXOPeerSplinesTest, ClassMadeKnotsMatchOpenCascade) {
  const auto fill = [](int degree, int n) {
    // Takes the base class so that one filler serves both kinds below. It sets no knots, because
    // those are what the two classes must supply themselves. Degree and n are captured by value,
    // as the lambda outlives the call that made it.
    return [=](CGAXOBSplineCurve& c) {
      c.degree = degree;
      c.controlPointCount = n;
      for (const CVector3d& p : Wavy(n)) {
        c.x.push_back(p.x);
        c.y.push_back(p.y);
        c.z.push_back(p.z);
      }
    };
  };
  SCOPED_TRACE("quasi-uniform");
  // Six poles of degree 3 need 6 + 3 + 1 = 10 knots: four at each end and two simple ones between,
  // one apart.
  ExpectSameCurve(Make<CGAXOQuasiUniformCurve>(fill(3, 6)), PeerCurve({3, Wavy(6), {}, {0, 1, 2, 3}, {4, 1, 1, 4}}));
  SCOPED_TRACE("bezier");
  // Seven poles of degree 3 make (7 - 1) / 3 = 2 Bezier pieces. They meet at a knot of
  // multiplicity 3, and 4 + 3 + 4 = 11 = 7 + 3 + 1.
  ExpectSameCurve(Make<CGAXOBezierCurve>(fill(3, 7)), PeerCurve({3, Wavy(7), {}, {0, 1, 2}, {4, 3, 4}}));
}

struct SurfaceData {
  int uDegree, vDegree;
  int nu, nv;
  bool rational;
  std::vector<double> uKnots, vKnots;
  std::vector<int> uMults, vMults;
};

// A regular grid in x and y with a wave in z, so the surface has a normal everywhere and differs
// between u and v.
CVector3d GridPole(int i, int j) { return {2.0 * i, 1.5 * j, std::sin(i * 0.9) * std::cos(j * 0.7) * 3}; }
// Runs from 1.0 to 2.2 and stays positive. The factors 7 and 3 make it vary along both directions:
// (1, 0) gives 7 % 5 = 2 and so 1.6, (0, 1) gives 3 and so 1.9.
double GridWeight(int i, int j) { return 1.0 + 0.3 * ((i * 7 + j * 3) % 5); }

Handle(Geom_BSplineSurface) PeerSurface(const SurfaceData& d, bool uPeriodic = false) {
  TColgp_Array2OfPnt poles(1, d.nu, 1, d.nv);
  TColStd_Array2OfReal weights(1, d.nu, 1, d.nv);
  for (int i = 0; i < d.nu; ++i)
    for (int j = 0; j < d.nv; ++j) {
      const CVector3d p = GridPole(i, j);
      poles(i + 1, j + 1) = gp_Pnt(p.x, p.y, p.z);
      weights(i + 1, j + 1) = d.rational ? GridWeight(i, j) : 1.0;
    }
  // Turns a vector into the peer's array that counts from 1; the temporaries last until the
  // constructor below has returned.
  const auto reals = [](const std::vector<double>& v) {
    TColStd_Array1OfReal a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  };
  const auto ints = [](const std::vector<int>& v) {
    TColStd_Array1OfInteger a(1, static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) a(static_cast<int>(i) + 1) = v[i];
    return a;
  };
  return new Geom_BSplineSurface(poles, weights, reals(d.uKnots), reals(d.vKnots), ints(d.uMults), ints(d.vMults),
                                 d.uDegree, d.vDegree, uPeriodic);
}

class GAXOPeerSurfacesTest : public GAXOPeerSplinesTest {
protected:
  template <class T>
  void FillGrid(T& s, const SurfaceData& d) {
    s.uDegree = d.uDegree;
    s.vDegree = d.vDegree;
    s.uCount = d.nu;
    s.vCount = d.nv;
    // The outer index runs along u and the inner one along v. y and z take over the empty rows
    // before any point is added.
    s.x.assign(static_cast<std::size_t>(d.nu), {});
    s.y = s.z = s.x;
    for (int i = 0; i < d.nu; ++i)
      for (int j = 0; j < d.nv; ++j) {
        const CVector3d p = GridPole(i, j);
        s.x[static_cast<std::size_t>(i)].push_back(p.x);
        s.y[static_cast<std::size_t>(i)].push_back(p.y);
        s.z[static_cast<std::size_t>(i)].push_back(p.z);
      }
  }
  CEntityKey Surface(const SurfaceData& d) {
    // Keeps the toolkit's order of count, multiplicities, values, which differs from the order of
    // the vectors in SurfaceData.
    const auto knots = [&](GAXOSurfaceKnots& k) {
      k.u = {static_cast<std::int32_t>(d.uKnots.size()), {d.uMults.begin(), d.uMults.end()}, d.uKnots};
      k.v = {static_cast<std::int32_t>(d.vKnots.size()), {d.vMults.begin(), d.vMults.end()}, d.vKnots};
    };
    if (!d.rational)
      return Make<CGAXOBSplineSurfaceWithKnots>([&](auto& s) {
        FillGrid(s, d);
        knots(s.knots);
      });
    return Make<CGAXORationalBSplineSurfaceWithKnots>([&](auto& s) {
      FillGrid(s, d);
      knots(s.knots);
      s.weights.assign(static_cast<std::size_t>(d.nu), {});
      for (int i = 0; i < d.nu; ++i)
        for (int j = 0; j < d.nv; ++j) s.weights[static_cast<std::size_t>(i)].push_back(GridWeight(i, j));
    });
  }
  void ExpectSameSurface(CEntityKey key, const Handle(Geom_BSplineSurface)& peer) {
    ASSERT_EQ(FailureOf(key), (std::pair<int, int>{0, 0}));
    auto surface = Evaluator<EvaSurface>(key);
    double u0, u1, v0, v1;
    peer->Bounds(u0, u1, v0, v1);
    EXPECT_NEAR(surface->URange().lo, u0, 1e-12);
    EXPECT_NEAR(surface->URange().hi, u1, 1e-12);
    EXPECT_NEAR(surface->VRange().lo, v0, 1e-12);
    EXPECT_NEAR(surface->VRange().hi, v1, 1e-12);
    // A grid of 21 by 21 parameters that includes the edges and corners of the range.
    for (int i = 0; i <= 20; ++i)
      for (int j = 0; j <= 20; ++j) {
        const double u = u0 + (u1 - u0) * i / 20, v = v0 + (v1 - v0) * j / 20;
        gp_Pnt p;
        gp_Vec du, dv;
        peer->D1(u, v, p, du, dv);
        ExpectNearPoint(surface->Evaluate(u, v), FromPeer(p.XYZ()), 1e-9, "point");
        // Unit normals compare the direction of the tangent plane and its orientation, not the
        // length of the derivatives.
        ExpectNearPoint(NormalOf(*surface, u, v), Unit(FromPeer(du.Crossed(dv).XYZ())), 1e-9, "normal");
      }
  }
  static CVector3d NormalOf(EvaSurface& s, double u, double v) {
    // The order U cross V has to match the peer's du cross dv, or every normal would come out
    // reversed.
    return Unit(CrossProduct(s.DerivativeU(u, v), s.DerivativeV(u, v)));
  }
};

TEST_F(GAXOPeerSurfacesTest, SurfacesMatchOpenCascade) {
  // Along u, 4 + 1 + 1 + 4 = 10 = 6 + 3 + 1, and along v, 3 + 1 + 1 + 3 = 8 = 5 + 2 + 1. Degrees
  // and counts differ between the directions, so mixing them up cannot pass.
  SurfaceData clamped{3, 2, 6, 5, false, {0, 1, 1.5, 3}, {0, 2, 4, 5}, {4, 1, 1, 4}, {3, 1, 1, 3}};
  SCOPED_TRACE("clamped");
  ExpectSameSurface(Surface(clamped), PeerSurface(clamped));
  clamped.rational = true;
  SCOPED_TRACE("rational");
  ExpectSameSurface(Surface(clamped), PeerSurface(clamped));
}

TEST_F(GAXOPeerSurfacesTest, UniformSurfacesAreUnclampedSplines) {
  // Knots -p .. m + p one apart in both directions.
  const SurfaceData unclamped{3, 3, 6, 7, false, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6}, {-3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7},
                              std::vector<int>(10, 1), std::vector<int>(11, 1)};
  // Only the grid is given and the knots come from the class. With six poles of degree 3 the ten
  // knots run from -3 to 6 and the usable range is [0, 3]; with seven poles along v it is [0, 4].
  // The comparison of the ranges checks this too.
  const CEntityKey key = Make<CGAXOUniformSurface>([&](auto& s) { FillGrid(s, unclamped); });
  ExpectSameSurface(key, PeerSurface(unclamped));
}

TEST_F(GAXOPeerSurfacesTest, PeriodicSurfacesMatchInTheirStoredForm) {
  const SurfaceData loop{3, 2, 6, 5, true, {0, 1, 2, 3, 4, 5, 6}, {0, 1, 2, 3}, std::vector<int>(7, 1), {3, 1, 1, 3}};
  const Handle(Geom_BSplineSurface) periodic = PeerSurface(loop, true);
  // Opened on a copy, as with the curves, so the periodic surface remains the reference.
  Handle(Geom_BSplineSurface) opened = Handle(Geom_BSplineSurface)::DownCast(periodic->Copy());
  opened->SetUNotPeriodic();
  // The counts are taken after opening, since the non-periodic form need not have the six poles
  // that the periodic one started with.
  SurfaceData stored{opened->UDegree(), opened->VDegree(), opened->NbUPoles(), opened->NbVPoles(), true, {}, {}, {}, {}};
  for (int i = 1; i <= opened->NbUKnots(); ++i) {
    stored.uKnots.push_back(opened->UKnot(i));
    stored.uMults.push_back(opened->UMultiplicity(i));
  }
  for (int i = 1; i <= opened->NbVKnots(); ++i) {
    stored.vKnots.push_back(opened->VKnot(i));
    stored.vMults.push_back(opened->VMultiplicity(i));
  }
  // FillGrid would give the poles of the periodic form, so the grid and weights are read from the
  // opened surface instead.
  const CEntityKey key = Make<CGAXORationalBSplineSurfaceWithKnots>([&](auto& s) {
    s.uDegree = stored.uDegree;
    s.vDegree = stored.vDegree;
    s.uCount = stored.nu;
    s.vCount = stored.nv;
    s.x.assign(static_cast<std::size_t>(stored.nu), {});
    s.y = s.z = s.weights = s.x;
    for (int i = 0; i < stored.nu; ++i)
      for (int j = 0; j < stored.nv; ++j) {
        const gp_Pnt p = opened->Pole(i + 1, j + 1);
        const auto row = static_cast<std::size_t>(i);
        s.x[row].push_back(p.X());
        s.y[row].push_back(p.Y());
        s.z[row].push_back(p.Z());
        s.weights[row].push_back(opened->Weight(i + 1, j + 1));
      }
    s.knots.u = {static_cast<std::int32_t>(stored.uKnots.size()), {stored.uMults.begin(), stored.uMults.end()}, stored.uKnots};
    s.knots.v = {static_cast<std::int32_t>(stored.vKnots.size()), {stored.vMults.begin(), stored.vMults.end()}, stored.vKnots};
  });
  // The stored form is compared with the periodic original and not with the opened copy, so the
  // opening itself is covered as well.
  ExpectSameSurface(key, periodic);
}

#else

// Keeps the suite's name present in builds without Open CASCADE.
TEST(GAXOPeerSplinesTest, OpenCascadeComparison) { MILLROOK_PEER_ABSENT("Open CASCADE"); }

#endif

}  // namespace
