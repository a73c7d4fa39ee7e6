/*
 * Returns the properties to their unread state and stores names right-trimmed.
 */
#include "Formats/Mesh/STLFileProperties.h"

void STLFileProperties::Reset() {
  kind = kUndetermined;
  name = CString();
  facetCount = -1;
}

void STLFileProperties::SetName(const CString& text) {
  name = text;
  name.TrimRight();
}
