/*
 * Joins toolpath fragments that already meet end to start, and aborts the plan with an exception
 * wherever a chain would need a lead or a link movement.
 */
#include "Machining/FragLinker.h"
#include "Machining/ToolpathFrag.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"
#include "Templates/TypedDtbObjectPtrR.h"

namespace {

constexpr int kMessageLinkMovementsMissing = 39991;

// Leads and links are planned in link movements; without them the linker can only join fragments that touch.
[[noreturn]] void ThrowLinkMovementsMissing() {
  throw CPlanAbortException(FormatResourceString(kMessageLinkMovementsMissing));
}

// Order matters: the end of a is compared with the start of b, exactly and without a tolerance.
bool Touch(CEntityDatabase* database, CEntityKey a, CEntityKey b) {
  const CTypedDtbObjectPtrR<CToolpathFrag> fa(database, a, true);
  const CTypedDtbObjectPtrR<CToolpathFrag> fb(database, b, true);
  return fa->GetEndPoint() == fb->GetStartPoint();
}

}  // namespace

CEntityKey FragLinker::StartChain(CEntityKey, const LinkRecord&, CProgressScope&) { ThrowLinkMovementsMissing(); }

CEntityKey FragLinker::EndChain(CEntityKey, const LinkRecord&, bool, CProgressScope&) { ThrowLinkMovementsMissing(); }

CEntityKey FragLinker::LinkFragPair(CEntityKey a, CEntityKey b, const LinkRecord&, bool emitA,
                                    CProgressScope& progress) {
  // Tested before spooling, so a pair that does not meet aborts without a being written. On
  // success b is returned but not spooled here.
  if (!Touch(database, a, b)) ThrowLinkMovementsMissing();
  if (emitA) SpoolFrag(a, progress);
  return b;
}
