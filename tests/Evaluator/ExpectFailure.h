#pragma once
// Runs `action` and checks that it fails with the given message id from the given source line.

#include <gtest/gtest.h>

#include "Runtime/Exceptions.h"

// A line the check accepts from anywhere.
inline constexpr int kAnyLine = -1;

template <typename Action>
void ExpectSourceFailure(Action&& action, int messageId, int line) {
  try {
    action();
    ADD_FAILURE() << "expected message " << messageId << " from line " << line;
  } catch (const CExceptionSourceLocation& e) {
    EXPECT_EQ(e.MessageId(), messageId);
    if (line != kAnyLine) {
      EXPECT_EQ(e.Line(), line);
    }
  }
}
