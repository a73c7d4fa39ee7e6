#pragma once
// Where a kernel call's log goes. Without a host asking, the lines are dropped (the window program shows its
// own messages); a command-line host sets MILLROOK_KERNEL_LOG=stderr and gets the warnings and errors on
// standard error, =errors for the errors alone, or =all for the information lines (what the plans found and
// used) as well.

#include <memory>

class CLogLineReceiver;
class CLogSink;

inline constexpr const char* kKernelLogVariable = "MILLROOK_KERNEL_LOG";

// The receiver the variable's text asks for (it lives to the end of the process), or null.
CLogLineReceiver* HostLogReceiverFromEnvironment(const char* text);
// A sink delivering to that receiver, or null.
std::unique_ptr<CLogSink> HostLogSinkFromEnvironment(const char* text);
