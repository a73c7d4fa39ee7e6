// Tracing an offset level into a toolpath builder as one closed profile, with its corners rounded.

#include "Machining/OffsetDiagram.h"
#include "Machining/ToolpathBuilder.h"
#include "Runtime/Exceptions.h"
#include "Runtime/Messages.h"

void OffsetDiagram::TraceOffsetLevel(ToolpathBuilder&, const OffsetLevel&, double, double, double, double,
                                     OffsetLinkList*, int32_t, bool) const {
  throw CPlanAbortException(FormatResourceString(62240, CString(u"Offset profile tracing"), CString(u"a later version")));
}
