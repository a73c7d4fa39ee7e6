// The horizontal leads of a link: a lead-out that turns off a fragment's track on its lead circle while it
// lifts, a lead-in that reaches the next fragment on its circle while it descends, each closed by a vertical
// lead arc.

#include "Machining/FragLinker.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

namespace {

constexpr int kMessageHorizontalLeadsMissing = 39991;

[[noreturn]] void ThrowHorizontalLeadsMissing() {
  throw CPlanAbortException(FormatResourceString(kMessageHorizontalLeadsMissing));
}

}  // namespace

bool FragLinker::BuildLeads(HorizontalLeadRequest&) { ThrowHorizontalLeadsMissing(); }

bool FragLinker::BuildLeadOut(EntityList&, EvaToolpathFrag&, const LinkRecord&, double&, double, const CVector3d&,
                              const CVector2d&, double, bool, double, bool, CVector3d&, CProgressScope&) {
  ThrowHorizontalLeadsMissing();
}

bool FragLinker::BuildLeadIn(EntityList&, EvaToolpathFrag&, const LinkRecord&, double&, double, const CVector2d&,
                             CVector3d&, double, bool, double, bool, CVector3d&, CProgressScope&) {
  ThrowHorizontalLeadsMissing();
}
