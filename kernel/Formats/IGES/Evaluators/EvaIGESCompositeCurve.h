#pragma once
// A composite curve evaluated as one curve: its constituents' ranges joined end to end from 0, in an order
// and with directions that files from some sending systems need mended.

#include <vector>

#include "Evaluator/EvaCurve.h"
#include "Evaluator/EvaluatorHolder.h"

class EvaIGESCompositeCurve : public EvaCurve {
public:
  struct EndPoints {
    CVector3d start;
    CVector3d end;
  };

  EvaIGESCompositeCurve(CEntityDatabase* database, const CEntityKey& key, const CEntityKey& workPlaneKey, int depth,
                        int reserved, const CEntityKey& parentKey = CEntityKey());

  int GetBreakPoints(std::vector<double>& breaks) override;
  CVector3d PointAt(double t) override;
  CVector3d DerivativeAt(double t, int side) override;

  // The constituent of composite parameter t and the constituent's own parameter.
  int LocateSegment(double t, int side, double& local);
  // 1 forward, 2 reversed, decided from the end points with the chain taken as a loop.
  static std::vector<int> ComputeOrientations(const std::vector<EndPoints>& ends, const std::vector<int>& current);
  // The evaluation order that joins the constituents best, or the given order when it joins them no better.
  static std::vector<int> RechainOrder(const std::vector<EndPoints>& ends);

  const std::vector<int>& Orientations() const { return orientations_; }
  const std::vector<int>& Order() const { return order_; }

private:
  std::vector<EvaluatorHolder<EvaCurve>> curves_;
  std::vector<int> orientations_;
  std::vector<int> order_;
  std::vector<double> cumulative_;
  int lo_ = 0, hi_ = 0;
};
