#pragma once
// The failures of opening typed references, each thrown from its fixed place so that the message names it.

#include "Runtime/Exceptions.h"

namespace TypedReferenceError {
[[noreturn]] inline void ReadNullKey() {
  ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 63, MessageId::RecordNotOfExpectedType);
}
[[noreturn]] inline void ReadNotObtained() {
  ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 95, MessageId::RecordNotOfExpectedType);
}
[[noreturn]] inline void ReadWrongClass() {
  ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrR", 110, MessageId::RecordNotOfTheExpectedType);
}
[[noreturn]] inline void WriteNotObtained() {
  ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrW", 85, MessageId::RecordNotOfExpectedType);
}
[[noreturn]] inline void WriteWrongClass() {
  ThrowAtSourceLocation("Templates\\TypedDtbObjectPtrW", 100, MessageId::RecordNotOfTheExpectedType);
}
[[noreturn]] inline void CreateFailed() {
  ThrowAtSourceLocation("Templates\\EntityHolderW", 87, MessageId::FailedToCreateEntity);
}
}  // namespace TypedReferenceError
