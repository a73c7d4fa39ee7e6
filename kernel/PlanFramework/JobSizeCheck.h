#pragma once
// Refuses a job before any of it is built when the structure one of its parameters sets up (passes, weave
// fibres) would not fit the machine: the plan fails at once with a message naming the parameter and the size,
// instead of filling the memory for minutes first.

#include <cstdint>
#include <functional>
#include <optional>

#include "Runtime/Ids.h"
#include "Runtime/KString.h"

class CEntityDatabase;

// The count a job would make at another value of its parameter, for a job that shrinks as the value grows.
using JobCountAt = std::function<double(double value)>;

// `count` items of `bytesEach`, made by parameter `parameterId` at `value`: refused (CPlanAbortException) when
// they number more than `countLimit` or need more than the machine's memory budget. The refusal says which
// limit it is, the plan's own or this machine's, and with `countAt` the least value that would pass.
void CheckJobSize(ParameterId parameterId, double value, double count, double bytesEach, double countLimit,
                  const char16_t* items, const JobCountAt& countAt = {});

// Warns, naming the plan and the parameter at `value`, when `points` points of passes would make a program of
// some tens of megabytes or more: slow to compute and post, and more than some controls hold.
void WarnOfLargeProgram(CEntityDatabase* database, std::int32_t planType, ParameterId parameterId, double value,
                        double points);

// The last job whose memory a plan on this thread measured and let through: a shortage met later in the plan is
// most likely that job's, so the report of it can name the parameter that asked for the memory.
struct CCheckedJob {
  ParameterId parameterId;
  double value;
  double count;
  const char16_t* items;
};
std::optional<CCheckedJob> LastMemoryCheckedJob();
// Called as a plan starts on the thread.
void ForgetCheckedJobs();
// What asked for the memory a plan ran short of: the plan, and the last checked job's parameter when there is one.
CString MemoryShortageCause(std::int32_t planType, const CString& planName);
