#pragma once
// Processor faults in kernel terms: the exception codes and record of the Windows family (so the message texts
// and crash reports read the same on every platform), the name tables, and the kernel exception that carries
// a fault detected by the kernel itself.

#include <csignal>
#include <cstdint>

#include "Runtime/Exceptions.h"
#include "Runtime/KString.h"

namespace ExceptionCode {
constexpr std::uint32_t AccessViolation = 0xC0000005u;
constexpr std::uint32_t DatatypeMisalignment = 0x80000002u;
constexpr std::uint32_t Breakpoint = 0x80000003u;
constexpr std::uint32_t SingleStep = 0x80000004u;
constexpr std::uint32_t ArrayBoundsExceeded = 0xC000008Cu;
constexpr std::uint32_t FltDenormalOperand = 0xC000008Du;
constexpr std::uint32_t FltDivideByZero = 0xC000008Eu;
constexpr std::uint32_t FltInexactResult = 0xC000008Fu;
constexpr std::uint32_t FltInvalidOperation = 0xC0000090u;
constexpr std::uint32_t FltOverflow = 0xC0000091u;
constexpr std::uint32_t FltStackCheck = 0xC0000092u;
constexpr std::uint32_t FltUnderflow = 0xC0000093u;
constexpr std::uint32_t IntDivideByZero = 0xC0000094u;
constexpr std::uint32_t IntOverflow = 0xC0000095u;
constexpr std::uint32_t PrivInstruction = 0xC0000096u;
constexpr std::uint32_t InPageError = 0xC0000006u;
constexpr std::uint32_t IllegalInstruction = 0xC000001Du;
constexpr std::uint32_t NoncontinuableException = 0xC0000025u;
constexpr std::uint32_t StackOverflow = 0xC00000FDu;
constexpr std::uint32_t InvalidDisposition = 0xC0000026u;
constexpr std::uint32_t GuardPage = 0x80000001u;
constexpr std::uint32_t InvalidHandle = 0xC0000008u;
}  // namespace ExceptionCode

// The system's exception record, with address-sized words.
struct CExceptionRecord {
  static constexpr unsigned kMaximumParameters = 15;
  std::uint32_t code = 0;
  std::uint32_t flags = 0;
  const CExceptionRecord* nested = nullptr;
  std::uintptr_t address = 0;
  std::uint32_t parameterCount = 0;
  // For an access violation: word 0 is 0 for a read, 1 for a write, 8 for an instruction fetch; word 1 the
  // address that was referenced.
  std::uintptr_t parameters[kMaximumParameters] = {};
  // The signal the fault arrived as (0 when the kernel raised it itself); not part of the system's record.
  int signal = 0;
};

struct CExceptionName {
  std::uint32_t code;
  MessageId messageId;
  const char16_t* name;  // "EXCEPTION_ACCESS_VIOLATION"
};
// The row of `code`, or null.
const CExceptionName* FindExceptionName(std::uint32_t code);
// The name without its "EXCEPTION_" prefix ("ACCESS_VIOLATION"), or null for a code that is not in the table.
// Plain ASCII, so crash reports can use it from a signal handler.
const char* ExceptionCodeName(std::uint32_t code);

// The code and record of a fault signal: SIGSEGV is an access violation (or a stack overflow when it hits just
// beside the stack pointer), SIGBUS a misalignment or an in-page error, SIGILL an illegal or privileged
// instruction, SIGFPE the matching integer or floating-point code. `context` is the handler's ucontext.
CExceptionRecord RecordFromSignal(int signal, const siginfo_t* info, const void* context);

class CStructuredException : public CException {
public:
  CStructuredException(std::uint32_t code, const CExceptionRecord& record) : code_(code), record_(record) {
    record_.nested = nullptr;  // the copy does not own what the original pointed to
  }
  std::uint32_t Code() const { return code_; }
  const CExceptionRecord& Record() const { return record_; }
  // Message 8001 for an access violation (code, name, instruction, referenced address, "read"/"written"),
  // message 8030 for every other code (code, name or empty text, instruction).
  bool GetMessageText(CString& text) const override;

private:
  std::uint32_t code_;
  CExceptionRecord record_;
};
