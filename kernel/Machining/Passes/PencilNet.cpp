/*
 * Works out the flat-sensitivity limits of the pencil step criteria, and ends the plan with a
 * `CPlanAbortException` when the pencil net is asked to build, run, cut or write chains, or create
 * fillet surfaces. `Release` does not throw: it empties the chain list, so a caller can still
 * clean up.
 */
#include "Machining/Passes/PencilNet.h"

#include <cmath>

#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

constexpr int kUnavailableMessage = 62240;
// The single-precision 0.16 widened.
constexpr double kFlatSin2Limit = static_cast<double>(0.16f);

[[noreturn]] void NetUnavailable(const char16_t* call) {
  throw CPlanAbortException(FormatResourceString(kUnavailableMessage, CString(call), CString(u"the pencil net")));
}

}  // namespace

CPencilStepCriteria::CPencilStepCriteria(double minHorizontalChange, double machTolerance, double maxHorizontalChange,
                                         double contactChordChange, double maxVerticalChange,
                                         const CCutterShape& cutter, double flatAngle, double slotLimit_)
    : CStepCriteria(minHorizontalChange, machTolerance, maxHorizontalChange, contactChordChange, maxVerticalChange,
                    cutter) {
  // With the angle off, the members keep their in-class defaults, and a slot limit passed
  // alongside is ignored too.
  if (IsOff(flatAngle)) return;
  cosFlatAngle = std::cos(flatAngle);
  const double t = 1.0 - cosFlatAngle * cosFlatAngle;
  // An angle of 0.2 gives 1 - 0.9605 = 0.0395, which is kept; an angle of 0.5 gives 0.2298, which
  // is capped at 0.16.
  flatSin2 = t < kFlatSin2Limit ? t : kFlatSin2Limit;
  slotLimit = slotLimit_;
  // Squaring an off value of -1 would give 1.0, which reads as a real limit, so the off mark is
  // carried over by hand.
  slotLimit2 = IsOff(slotLimit_) ? -1.0 : slotLimit_ * slotLimit_;
}

CPencilNet::~CPencilNet() = default;

void CPencilNet::Build(float, float, EvaMachLocBasePlan*, double, double) { NetUnavailable(u"CPencilNet::Build"); }

bool CPencilNet::Run(const CPencilStepCriteria&, const CStepCriteria*, CProgressScope&) {
  NetUnavailable(u"CPencilNet::Run");
}

void CPencilNet::Release() { chains_.clear(); }

void CPencilNet::SplitChainIntoPasses(CPencilChain&, CPencilChainList&, double, double, double, bool, bool,
                                      EvaBoxSet&) {
  NetUnavailable(u"CPencilNet::SplitChainIntoPasses");
}

void CPencilNet::WritePass(ToolpathBuilder&, CPencilChain&, float, EvaBoxSet&, bool) {
  NetUnavailable(u"CPencilNet::WritePass");
}

void CPencilNet::AddChainToBuilder(ToolpathBuilder&, CPencilChain&, float, int, int) {
  NetUnavailable(u"CPencilNet::AddChainToBuilder");
}

void CPencilNet::CreateFilletSurfaces(EntityList&, CEntityDatabase*, EvaBoxSet&, int, double, double,
                                      const CPencilStepCriteria*, double, const CQuaternion&, double, double,
                                      ToolBoxSet&) {
  NetUnavailable(u"CPencilNet::CreateFilletSurfaces");
}
