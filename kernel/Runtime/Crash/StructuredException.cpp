/*
 * Translates a fault signal and its machine context into a CExceptionRecord, and turns codes and
 * records into names and message text. RecordFromSignal takes the registers from RegistersOf,
 * chooses the code and fills the parameter words that GetMessageText later prints. Two constant
 * tables are keyed by the same codes: one holds the UTF-16 names and message ids for the message
 * text, the other the plain names that ExceptionCodeName returns. A new code needs a row in both,
 * or one of the two lookups returns null for it.
 */
#include "Runtime/Crash/StructuredException.h"

#include <cstring>
#include <iterator>
#include <ucontext.h>

#include "Runtime/Messages.h"

namespace {

// The message id also decides which arguments GetMessageText passes: AccessViolationCaught gets
// the referenced address and an access word on top of the three that the general message takes.
// Give that id only to codes whose records carry both parameter words.
constexpr CExceptionName kExceptionNames[] = {
    {ExceptionCode::AccessViolation, MessageId::AccessViolationCaught, u"EXCEPTION_ACCESS_VIOLATION"},
    {ExceptionCode::DatatypeMisalignment, MessageId::StructuredExceptionCaught, u"EXCEPTION_DATATYPE_MISALIGNMENT"},
    {ExceptionCode::Breakpoint, MessageId::StructuredExceptionCaught, u"EXCEPTION_BREAKPOINT"},
    {ExceptionCode::SingleStep, MessageId::StructuredExceptionCaught, u"EXCEPTION_SINGLE_STEP"},
    {ExceptionCode::ArrayBoundsExceeded, MessageId::StructuredExceptionCaught, u"EXCEPTION_ARRAY_BOUNDS_EXCEEDED"},
    {ExceptionCode::FltDenormalOperand, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_DENORMAL_OPERAND"},
    {ExceptionCode::FltDivideByZero, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_DIVIDE_BY_ZERO"},
    {ExceptionCode::FltInexactResult, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_INEXACT_RESULT"},
    {ExceptionCode::FltInvalidOperation, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_INVALID_OPERATION"},
    {ExceptionCode::FltOverflow, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_OVERFLOW"},
    {ExceptionCode::FltStackCheck, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_STACK_CHECK"},
    {ExceptionCode::FltUnderflow, MessageId::StructuredExceptionCaught, u"EXCEPTION_FLT_UNDERFLOW"},
    {ExceptionCode::IntDivideByZero, MessageId::StructuredExceptionCaught, u"EXCEPTION_INT_DIVIDE_BY_ZERO"},
    {ExceptionCode::IntOverflow, MessageId::StructuredExceptionCaught, u"EXCEPTION_INT_OVERFLOW"},
    {ExceptionCode::PrivInstruction, MessageId::StructuredExceptionCaught, u"EXCEPTION_PRIV_INSTRUCTION"},
    {ExceptionCode::InPageError, MessageId::StructuredExceptionCaught, u"EXCEPTION_IN_PAGE_ERROR"},
    {ExceptionCode::IllegalInstruction, MessageId::StructuredExceptionCaught, u"EXCEPTION_ILLEGAL_INSTRUCTION"},
    {ExceptionCode::NoncontinuableException, MessageId::StructuredExceptionCaught, u"EXCEPTION_NONCONTINUABLE_EXCEPTION"},
    {ExceptionCode::StackOverflow, MessageId::StructuredExceptionCaught, u"EXCEPTION_STACK_OVERFLOW"},
    {ExceptionCode::InvalidDisposition, MessageId::StructuredExceptionCaught, u"EXCEPTION_INVALID_DISPOSITION"},
    {ExceptionCode::GuardPage, MessageId::StructuredExceptionCaught, u"EXCEPTION_GUARD_PAGE"},
    {ExceptionCode::InvalidHandle, MessageId::StructuredExceptionCaught, u"EXCEPTION_INVALID_HANDLE"},
};

struct ShortName {
  std::uint32_t code;
  const char* name;
};

// Constant data and string literals, so a lookup allocates nothing and the returned pointer stays
// valid for the life of the process. Rows are found by linear search, so their order does not
// matter.
constexpr ShortName kShortNames[] = {
    {ExceptionCode::AccessViolation, "ACCESS_VIOLATION"},
    {ExceptionCode::GuardPage, "GUARD_PAGE"},
    {ExceptionCode::DatatypeMisalignment, "DATATYPE_MISALIGNMENT"},
    {ExceptionCode::Breakpoint, "BREAKPOINT"},
    {ExceptionCode::SingleStep, "SINGLE_STEP"},
    {ExceptionCode::InPageError, "IN_PAGE_ERROR"},
    {ExceptionCode::InvalidHandle, "INVALID_HANDLE"},
    {ExceptionCode::IllegalInstruction, "ILLEGAL_INSTRUCTION"},
    {ExceptionCode::NoncontinuableException, "NONCONTINUABLE_EXCEPTION"},
    {ExceptionCode::InvalidDisposition, "INVALID_DISPOSITION"},
    {ExceptionCode::ArrayBoundsExceeded, "ARRAY_BOUNDS_EXCEEDED"},
    {ExceptionCode::FltDenormalOperand, "FLT_DENORMAL_OPERAND"},
    {ExceptionCode::FltDivideByZero, "FLT_DIVIDE_BY_ZERO"},
    {ExceptionCode::FltInexactResult, "FLT_INEXACT_RESULT"},
    {ExceptionCode::FltInvalidOperation, "FLT_INVALID_OPERATION"},
    {ExceptionCode::FltOverflow, "FLT_OVERFLOW"},
    {ExceptionCode::FltStackCheck, "FLT_STACK_CHECK"},
    {ExceptionCode::FltUnderflow, "FLT_UNDERFLOW"},
    {ExceptionCode::IntDivideByZero, "INT_DIVIDE_BY_ZERO"},
    {ExceptionCode::IntOverflow, "INT_OVERFLOW"},
    {ExceptionCode::PrivInstruction, "PRIV_INSTRUCTION"},
    {ExceptionCode::StackOverflow, "STACK_OVERFLOW"},
};

// A fault this close to the stack pointer is the stack running into its guard page.
constexpr std::uintptr_t kStackOverflowReach = 64 * 1024;

// Zero in instruction or stack means the value is not known, and RecordFromSignal tests for it.
struct Registers {
  std::uintptr_t instruction = 0;
  std::uintptr_t stack = 0;
  std::uintptr_t accessKind = 0;  // 0 read, 1 write, 8 instruction fetch
};

// With a null context, or on a processor without a branch below, the fields stay zero: the record
// then falls back to the fault address and the stack overflow check is skipped.
Registers RegistersOf(const void* context) {
  Registers registers;
  if (!context) return registers;
  const auto* machine = &static_cast<const ucontext_t*>(context)->uc_mcontext;
#if defined(__x86_64__)
  registers.instruction = static_cast<std::uintptr_t>(machine->gregs[REG_RIP]);
  registers.stack = static_cast<std::uintptr_t>(machine->gregs[REG_RSP]);
  const auto error = static_cast<std::uintptr_t>(machine->gregs[REG_ERR]);
  // Page-fault error bits of x86-64: 0x10 marks an instruction fetch and 0x2 a write. The fetch is
  // tested first, so error 0x14 gives 8, 0x6 gives 1 and 0x4 gives 0.
  registers.accessKind = (error & 0x10) ? 8 : (error & 0x2) ? 1 : 0;
#elif defined(__aarch64__)
  registers.instruction = static_cast<std::uintptr_t>(machine->pc);
  registers.stack = static_cast<std::uintptr_t>(machine->sp);
#else
  (void)machine;
#endif
  return registers;
}

// SIGFPE also stands for integer faults, so the signal alone does not settle the code; si_code
// does. A code without a case of its own, including the 0 used when there is no siginfo, becomes
// an invalid operation.
std::uint32_t CodeOfFloatingPointSignal(int signalCode) {
  switch (signalCode) {
    case FPE_INTDIV: return ExceptionCode::IntDivideByZero;
    case FPE_INTOVF: return ExceptionCode::IntOverflow;
    case FPE_FLTDIV: return ExceptionCode::FltDivideByZero;
    case FPE_FLTOVF: return ExceptionCode::FltOverflow;
    case FPE_FLTUND: return ExceptionCode::FltUnderflow;
    case FPE_FLTRES: return ExceptionCode::FltInexactResult;
    case FPE_FLTSUB: return ExceptionCode::ArrayBoundsExceeded;
    default: return ExceptionCode::FltInvalidOperation;
  }
}

}  // namespace

// The result points into the static table, so the caller neither frees it nor has to copy it.
const CExceptionName* FindExceptionName(std::uint32_t code) {
  for (const CExceptionName& row : kExceptionNames)
    if (row.code == code) return &row;
  return nullptr;
}

const char* ExceptionCodeName(std::uint32_t code) {
  for (const ShortName& row : kShortNames)
    if (row.code == code) return row.name;
  return nullptr;
}

CExceptionRecord RecordFromSignal(int signal, const siginfo_t* info, const void* context) {
  CExceptionRecord record;
  record.signal = signal;
  const Registers registers = RegistersOf(context);
  // Without siginfo both the address and the signal code count as 0, and the choices below take
  // their general branches.
  const auto faultAddress = info ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
  const int signalCode = info ? info->si_code : 0;
  // Names the instruction that faulted, not the data it touched; the touched address goes into
  // parameter word 1.
  record.address = registers.instruction ? registers.instruction : faultAddress;
  switch (signal) {
    case SIGSEGV: {
      // Subtracts the smaller address from the larger because the values are unsigned. With the
      // stack pointer at 0x7ffc00010000, a fault at 0x7ffc0000fff0 is 16 bytes away and counts as
      // a stack overflow, while one at 0x1000 is far beyond the 65536-byte reach and stays an
      // access violation. Addresses on either side of the stack pointer count.
      const std::uintptr_t distance =
          faultAddress > registers.stack ? faultAddress - registers.stack : registers.stack - faultAddress;
      // An unknown stack pointer or a null fault address says nothing about the stack, so both are
      // left to the access violation below.
      if (registers.stack != 0 && faultAddress != 0 && distance < kStackOverflowReach) {
        record.code = ExceptionCode::StackOverflow;
        record.parameterCount = 2;
        // A stack overflow is recorded as a write, whatever access kind the registers gave.
        record.parameters[0] = 1;
        record.parameters[1] = faultAddress;
        break;
      }
      record.code = ExceptionCode::AccessViolation;
      record.parameterCount = 2;
      record.parameters[0] = registers.accessKind;
      // A general-protection fault (a non-canonical address) reports no address; the system then names the
      // highest one.
      record.parameters[1] = signalCode == SI_KERNEL ? ~std::uintptr_t(0) : faultAddress;
      break;
    }
    case SIGBUS:
      // Only BUS_ADRALN means misalignment; every other SIGBUS code becomes an in-page error,
      // which like an access violation carries the access kind and the address. A misalignment
      // record has no parameters.
      record.code = signalCode == BUS_ADRALN ? ExceptionCode::DatatypeMisalignment : ExceptionCode::InPageError;
      if (record.code == ExceptionCode::InPageError) {
        record.parameterCount = 2;
        record.parameters[0] = registers.accessKind;
        record.parameters[1] = faultAddress;
      }
      break;
    case SIGILL:
      // Privileged opcodes and privileged registers share one code; the remaining SIGILL reasons
      // become an illegal instruction.
      record.code = (signalCode == ILL_PRVOPC || signalCode == ILL_PRVREG) ? ExceptionCode::PrivInstruction
                                                                           : ExceptionCode::IllegalInstruction;
      break;
    case SIGFPE: record.code = CodeOfFloatingPointSignal(signalCode); break;
    // TRAP_TRACE is a single step; any other trap code is taken as a breakpoint.
    case SIGTRAP: record.code = signalCode == TRAP_TRACE ? ExceptionCode::SingleStep : ExceptionCode::Breakpoint; break;
    default: record.code = ExceptionCode::NoncontinuableException; break;
  }
  return record;
}

// The name and message are looked up by code_, which the constructor takes separately from the
// record; the addresses come from the record. A code without a table row still gets a text,
// through the general message, so the result is always true.
bool CStructuredException::GetMessageText(CString& text) const {
  const CExceptionName* row = FindExceptionName(code_);
  const MessageId messageId = row ? row->messageId : MessageId::StructuredExceptionCaught;
  const char16_t* name = row ? row->name : u"";
  CString format = LoadResourceString(messageId);
  // The texts print addresses with eight digits; on a 64-bit host the whole address is shown.
  if (sizeof(std::uintptr_t) > 4) format.Replace(u"%08x", u"%08llx");
  // A record with fewer than two parameters has no referenced address, so 0 is printed in its
  // place.
  std::uintptr_t referenced = record_.parameterCount > 1 ? record_.parameters[1] : 0;
  if (messageId == MessageId::AccessViolationCaught) {
    const CString access = LoadResourceString(record_.parameters[0] != 0 ? MessageId::AccessWritten : MessageId::AccessRead);
    text = Format(format.str(), code_, name, record_.address, referenced, access);
  } else {
    // The general message has no place for the referenced address or the access word, so neither
    // is passed.
    text = Format(format.str(), code_, name, record_.address);
  }
  return true;
}
