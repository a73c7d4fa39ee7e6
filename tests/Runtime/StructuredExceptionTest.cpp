/*
 * Checks how a fault becomes a readable message, from either end. Hand-made exception records go
 * into CStructuredException, whose text is compared with the Windows wording, and Linux signals go
 * through RecordFromSignal, which must give the matching Windows exception code. Between the two
 * stand the name tables, which supply both the long and the short name of a code and pick the
 * message used for it. Codes outside the tables must still give a usable text.
 */
#include <gtest/gtest.h>

#include <csignal>

#include "Runtime/Messages.h"
#include "Runtime/Crash/StructuredException.h"

namespace {

// Lays the record out as Windows does for an access violation: parameter 0 is 0 for a read and 1
// for a write, parameter 1 is the address that was touched.
CExceptionRecord AccessViolation(std::uintptr_t instruction, std::uintptr_t referenced, bool write) {
  CExceptionRecord record;
  record.code = ExceptionCode::AccessViolation;
  record.address = instruction;
  record.parameterCount = 2;
  record.parameters[0] = write ? 1 : 0;
  record.parameters[1] = referenced;
  return record;
}

TEST(StructuredException, AccessViolationNamesTheInstructionTheAddressAndTheAccess) {
  // Addresses that fit in 32 bits are padded to eight digits, so 0x10 is shown as 0x00000010.
  const CStructuredException written(ExceptionCode::AccessViolation, AccessViolation(0x401234, 0x10, true));
  EXPECT_EQ(written.Text(),
            u"Structured Exception caught. Exception code: 0xC0000005. EXCEPTION_ACCESS_VIOLATION\n"
            u"The instruction at \"0x00401234\" referenced memory at \"0x00000010\". The memory could not be written.");
  const CStructuredException read(ExceptionCode::AccessViolation, AccessViolation(0x401234, 0, false));
  // Find gives -1 when the text is absent, so "not -1" means it is present.
  EXPECT_NE(read.Text().Find(u"could not be read."), -1) << read.Text();
}

TEST(StructuredException, AddressesAboveFourGigabytesAreShownWhole) {
  // Both addresses need more than 32 bits; they appear with all twelve digits, neither cut to the
  // low half nor padded further.
  const CStructuredException failure(ExceptionCode::AccessViolation,
                                     AccessViolation(0x00007F1234567890ull, 0x0000123400000010ull, false));
  EXPECT_NE(failure.Text().Find(u"\"0x7f1234567890\" referenced memory at \"0x123400000010\""), -1) << failure.Text();
}

TEST(StructuredException, OtherCodesUseTheGeneralMessage) {
  struct Case {
    std::uint32_t code;
    const char16_t* name;
  };
  // The last code has no entry in the tables, so its name is expected to be empty.
  const Case cases[] = {
      {ExceptionCode::FltDivideByZero, u"EXCEPTION_FLT_DIVIDE_BY_ZERO"},
      {ExceptionCode::StackOverflow, u"EXCEPTION_STACK_OVERFLOW"},
      {ExceptionCode::InvalidHandle, u"EXCEPTION_INVALID_HANDLE"},
      {0xE06D7363u, u""},
  };
  for (const Case& c : cases) {
    CExceptionRecord record;
    record.code = c.code;
    record.address = 0x1000;
    const CStructuredException failure(c.code, record);
    // The expected text comes from the same message resource, so this checks the choice of message
    // and its arguments, not its wording.
    EXPECT_EQ(failure.Text(), FormatResourceString(MessageId::StructuredExceptionCaught, c.code, c.name, 0x1000u))
        << std::hex << c.code;
  }
  CExceptionRecord record;
  const CStructuredException unknown(0xE06D7363u, record);
  // With an empty name the space that precedes it stays, which gives the blank before the line
  // break.
  EXPECT_NE(unknown.Text().Find(u"0xE06D7363. \n"), -1) << unknown.Text();
}

TEST(StructuredException, NameTables) {
  // An access violation has a message of its own; Breakpoint, though listed by name, shares the
  // general one.
  EXPECT_EQ(FindExceptionName(ExceptionCode::AccessViolation)->messageId, MessageId::AccessViolationCaught);
  EXPECT_EQ(CString(FindExceptionName(ExceptionCode::GuardPage)->name), u"EXCEPTION_GUARD_PAGE");
  EXPECT_EQ(FindExceptionName(ExceptionCode::Breakpoint)->messageId, MessageId::StructuredExceptionCaught);
  EXPECT_EQ(FindExceptionName(0xE06D7363u), nullptr);
  EXPECT_STREQ(ExceptionCodeName(ExceptionCode::AccessViolation), "ACCESS_VIOLATION");
  EXPECT_STREQ(ExceptionCodeName(ExceptionCode::FltUnderflow), "FLT_UNDERFLOW");
  EXPECT_EQ(ExceptionCodeName(0xE06D7363u), nullptr);
  // Every code has both names, the short one being the long one without its prefix.
  for (std::uint32_t code : {0xC0000005u, 0x80000002u, 0x80000003u, 0x80000004u, 0xC000008Cu, 0xC000008Du,
                             0xC000008Eu, 0xC000008Fu, 0xC0000090u, 0xC0000091u, 0xC0000092u, 0xC0000093u,
                             0xC0000094u, 0xC0000095u, 0xC0000096u, 0xC0000006u, 0xC000001Du, 0xC0000025u,
                             0xC00000FDu, 0xC0000026u, 0x80000001u, 0xC0000008u}) {
    // These two must stop the test on failure, since the comparison below reads through both
    // pointers.
    ASSERT_NE(FindExceptionName(code), nullptr) << std::hex << code;
    ASSERT_NE(ExceptionCodeName(code), nullptr) << std::hex << code;
    EXPECT_EQ(CString(FindExceptionName(code)->name), u"EXCEPTION_" + CString::FromUtf8(ExceptionCodeName(code)));
  }
}

TEST(StructuredException, SignalsMapToExceptionCodes) {
  struct Case {
    int signal;
    int signalCode;
    std::uint32_t code;
  };
  // The signal alone is not enough: SIGFPE splits into eight codes by its si_code, while both
  // kinds of SIGSEGV end in the same one.
  const Case cases[] = {
      {SIGSEGV, SEGV_MAPERR, ExceptionCode::AccessViolation}, {SIGSEGV, SEGV_ACCERR, ExceptionCode::AccessViolation},
      {SIGBUS, BUS_ADRALN, ExceptionCode::DatatypeMisalignment}, {SIGBUS, BUS_ADRERR, ExceptionCode::InPageError},
      {SIGILL, ILL_ILLOPC, ExceptionCode::IllegalInstruction},   {SIGILL, ILL_PRVOPC, ExceptionCode::PrivInstruction},
      {SIGFPE, FPE_INTDIV, ExceptionCode::IntDivideByZero},      {SIGFPE, FPE_INTOVF, ExceptionCode::IntOverflow},
      {SIGFPE, FPE_FLTDIV, ExceptionCode::FltDivideByZero},      {SIGFPE, FPE_FLTOVF, ExceptionCode::FltOverflow},
      {SIGFPE, FPE_FLTUND, ExceptionCode::FltUnderflow},         {SIGFPE, FPE_FLTRES, ExceptionCode::FltInexactResult},
      {SIGFPE, FPE_FLTINV, ExceptionCode::FltInvalidOperation},  {SIGFPE, FPE_FLTSUB, ExceptionCode::ArrayBoundsExceeded},
  };
  for (const Case& c : cases) {
    siginfo_t info{};
    info.si_signo = c.signal;
    info.si_code = c.signalCode;
    info.si_addr = reinterpret_cast<void*>(0x20);
    // The last argument is null, so the code has to follow from the signal and its siginfo alone.
    const CExceptionRecord record = RecordFromSignal(c.signal, &info, nullptr);
    EXPECT_EQ(record.code, c.code) << c.signal << "/" << c.signalCode;
    EXPECT_EQ(record.signal, c.signal);
  }
  siginfo_t info{};
  info.si_code = SEGV_MAPERR;
  info.si_addr = reinterpret_cast<void*>(0x1234);
  const CExceptionRecord record = RecordFromSignal(SIGSEGV, &info, nullptr);
  // An access violation made from a signal carries the same two parameters as the hand-made record
  // above, with the fault address second.
  EXPECT_EQ(record.parameterCount, 2u);
  EXPECT_EQ(record.parameters[1], 0x1234u);
}

}  // namespace
