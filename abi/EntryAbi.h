#ifndef MILLROOK_ENTRY_ABI_H
#define MILLROOK_ENTRY_ABI_H
/* The binary interface of the kernel library's one export, `entry`: the callback codes, the status words and
   the payload records, shared by the kernel, the desktop program and the tools. Plain C, so that any host can
   read it; records are packed and little-endian (the host's order on every platform the kernel is built for).
   A payload is valid only during the callback; a reply is written into the record before the callback returns. */

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Codes 600, 700, 800, 1100 and 1200 carry no payload (a null pointer). */
enum EntryCallbackCode {
  ENTRY_CODE_STATUS = 100,               /* StatusPayload */
  ENTRY_CODE_PROGRESS = 200,             /* ProgressPayload */
  ENTRY_CODE_TOOLPATH_HEADER = 300,      /* ToolpathHeaderPayload */
  ENTRY_CODE_POINT = 400,                /* PointPayload */
  ENTRY_CODE_ARC = 500,                  /* ArcPayload */
  ENTRY_CODE_HORIZONTAL_TOOLPATH = 600,
  ENTRY_CODE_TOOLPATH_END = 700,
  ENTRY_CODE_BOUNDARY_START = 800,
  ENTRY_CODE_BOUNDARY_POINT = 900,       /* BoundaryPointPayload */
  ENTRY_CODE_BOUNDARY_ARC = 1000,        /* BoundaryArcPayload */
  ENTRY_CODE_BOUNDARY_END = 1100,
  ENTRY_CODE_RAPID_BREAK = 1200,
  ENTRY_CODE_MESSAGE = 1300,             /* MessagePayload */
  ENTRY_CODE_STOP_WAKE = 1400            /* StopWakePayload */
};

/* The status word of a status record. */
enum EntryStatusWord {
  ENTRY_STATUS_PLAN_FAILED = 101,
  ENTRY_STATUS_MACRO_REJECTED = 102,
  ENTRY_STATUS_NO_MACRO_PATH = 103,
  ENTRY_STATUS_POLLING_STOPPED = 104,
  ENTRY_STATUS_EXCEPTION = 105,
  ENTRY_STATUS_NO_OUTPUT = 106
};

#pragma pack(push, 1)
/* value: the plan type the status is about, or 0. */
typedef struct StatusPayload {
  int32_t value;
  int32_t status;
} StatusPayload;

/* A nonzero reply stops the run. */
typedef struct ProgressPayload {
  int32_t planType;
  int32_t percent;
  int16_t reply;
} ProgressPayload;

/* A nonzero reply refuses the toolpath: nothing of it follows. */
typedef struct ToolpathHeaderPayload {
  int32_t lineCount;
  int32_t arcCount;
  int32_t reserved;
  int16_t reply;
} ToolpathHeaderPayload;

typedef struct PointPayload {
  double x, y, z;
  int32_t feedType;
} PointPayload;

typedef struct ArcPayload {
  double centre[3];
  double radius;
  double normal[3];
  double start[3];
  double end[3];
  int32_t feedType;
} ArcPayload;

typedef struct BoundaryPointPayload {
  double x, y, z;
} BoundaryPointPayload;

typedef struct BoundaryArcPayload {
  double centre[3];
  double radius;
  double normal[3];
  double start[3];
  double end[3];
} BoundaryArcPayload;
#pragma pack(pop)

/* UTF-16 code units: char16_t where the language has it, its C11 definition otherwise. */
#ifdef __cplusplus
typedef char16_t EntryChar16;
#else
typedef uint_least16_t EntryChar16;
#endif

#pragma pack(push, 1)
/* An error the run logged, sent before the status it explains: why a plan failed or a macro was refused.
   text: `length` UTF-16 code units and a terminating zero. */
typedef struct MessagePayload {
  int32_t severity; /* 3: error */
  int32_t length;
  const EntryChar16* text;
} MessagePayload;
#pragma pack(pop)

#pragma pack(push, 1)
/* Sent once, before the macro runs: the kernel asks the host for a stop only at its progress messages, every
   2000 milliseconds while plans run. A host that decides to stop from another thread calls `wake(run)` after
   it has set the reply it will give, and the kernel sends its next progress message at once. `wake` may be
   called from any thread at any time until the library is unloaded; once the run has ended it does nothing. */
typedef struct StopWakePayload {
  uint64_t run;
  void (*wake)(uint64_t run);
} StopWakePayload;
#pragma pack(pop)

typedef void (*EntryCallback)(int code, void* payload);
typedef void (*EntryFunction)(const EntryChar16* macroPath, EntryCallback callback);

#if defined(__GNUC__)
#define ENTRY_EXPORT __attribute__((visibility("default")))
#else
#define ENTRY_EXPORT
#endif

/* Runs the macro file's "main" and streams its result plan through `callback`, on the calling thread; returns
   when the run is over. macroPath: a zero-terminated UTF-16 path.
   Signals: a host need not ignore SIGPIPE. During the call SIGPIPE is blocked on the calling thread and on every
   thread the library starts, so that a write into a pipe whose reader has gone (a tape named as a FIFO) fails
   its plan with the reason instead of ending the host; one raised meanwhile is taken before the call returns.
   A write the host makes inside a callback into such a pipe fails with EPIPE in the same way. */
ENTRY_EXPORT void entry(const EntryChar16* macroPath, EntryCallback callback);

#if defined(__cplusplus)
#define ENTRY_ABI_ASSERT(condition, message) static_assert(condition, message)
#elif defined(__STDC_VERSION__) && __STDC_VERSION__ >= 201112L
#define ENTRY_ABI_ASSERT(condition, message) _Static_assert(condition, message)
#else
/* C99 has no static assertion: an array of negative size stops the build instead. */
#define ENTRY_ABI_ASSERT_JOIN2(a, b) a##b
#define ENTRY_ABI_ASSERT_JOIN(a, b) ENTRY_ABI_ASSERT_JOIN2(a, b)
#define ENTRY_ABI_ASSERT(condition, message) \
  typedef char ENTRY_ABI_ASSERT_JOIN(entry_abi_assert_, __LINE__)[(condition) ? 1 : -1]
#endif

ENTRY_ABI_ASSERT(sizeof(StatusPayload) == 8, "status record");
ENTRY_ABI_ASSERT(offsetof(StatusPayload, value) == 0, "status value");
ENTRY_ABI_ASSERT(offsetof(StatusPayload, status) == 4, "status word");

ENTRY_ABI_ASSERT(sizeof(ProgressPayload) == 10, "progress record");
ENTRY_ABI_ASSERT(offsetof(ProgressPayload, planType) == 0, "progress plan type");
ENTRY_ABI_ASSERT(offsetof(ProgressPayload, percent) == 4, "progress percent");
ENTRY_ABI_ASSERT(offsetof(ProgressPayload, reply) == 8, "progress reply");

ENTRY_ABI_ASSERT(sizeof(ToolpathHeaderPayload) == 14, "toolpath header record");
ENTRY_ABI_ASSERT(offsetof(ToolpathHeaderPayload, lineCount) == 0, "toolpath header line count");
ENTRY_ABI_ASSERT(offsetof(ToolpathHeaderPayload, arcCount) == 4, "toolpath header arc count");
ENTRY_ABI_ASSERT(offsetof(ToolpathHeaderPayload, reserved) == 8, "toolpath header reserved word");
ENTRY_ABI_ASSERT(offsetof(ToolpathHeaderPayload, reply) == 12, "toolpath header reply");

ENTRY_ABI_ASSERT(sizeof(PointPayload) == 28, "point record");
ENTRY_ABI_ASSERT(offsetof(PointPayload, x) == 0, "point x");
ENTRY_ABI_ASSERT(offsetof(PointPayload, y) == 8, "point y");
ENTRY_ABI_ASSERT(offsetof(PointPayload, z) == 16, "point z");
ENTRY_ABI_ASSERT(offsetof(PointPayload, feedType) == 24, "point feed type");

ENTRY_ABI_ASSERT(sizeof(ArcPayload) == 108, "arc record");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, centre) == 0, "arc centre");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, radius) == 24, "arc radius");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, normal) == 32, "arc normal");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, start) == 56, "arc start");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, end) == 80, "arc end");
ENTRY_ABI_ASSERT(offsetof(ArcPayload, feedType) == 104, "arc feed type");

ENTRY_ABI_ASSERT(sizeof(BoundaryPointPayload) == 24, "boundary point record");
ENTRY_ABI_ASSERT(offsetof(BoundaryPointPayload, x) == 0, "boundary point x");
ENTRY_ABI_ASSERT(offsetof(BoundaryPointPayload, y) == 8, "boundary point y");
ENTRY_ABI_ASSERT(offsetof(BoundaryPointPayload, z) == 16, "boundary point z");

ENTRY_ABI_ASSERT(sizeof(BoundaryArcPayload) == 104, "boundary arc record");
ENTRY_ABI_ASSERT(offsetof(BoundaryArcPayload, centre) == 0, "boundary arc centre");
ENTRY_ABI_ASSERT(offsetof(BoundaryArcPayload, radius) == 24, "boundary arc radius");
ENTRY_ABI_ASSERT(offsetof(BoundaryArcPayload, normal) == 32, "boundary arc normal");
ENTRY_ABI_ASSERT(offsetof(BoundaryArcPayload, start) == 56, "boundary arc start");
ENTRY_ABI_ASSERT(offsetof(BoundaryArcPayload, end) == 80, "boundary arc end");

ENTRY_ABI_ASSERT(sizeof(MessagePayload) == 8 + sizeof(void*), "message record");
ENTRY_ABI_ASSERT(offsetof(MessagePayload, severity) == 0, "message severity");
ENTRY_ABI_ASSERT(offsetof(MessagePayload, length) == 4, "message length");
ENTRY_ABI_ASSERT(offsetof(MessagePayload, text) == 8, "message text");

ENTRY_ABI_ASSERT(sizeof(StopWakePayload) == 8 + sizeof(void (*)(uint64_t)), "stop wake record");
ENTRY_ABI_ASSERT(offsetof(StopWakePayload, run) == 0, "stop wake run");
ENTRY_ABI_ASSERT(offsetof(StopWakePayload, wake) == 8, "stop wake function");

#ifdef __cplusplus
}  /* extern "C" */

/* The same codes and status words under the names the C++ code uses. */
namespace CallbackCode {
inline constexpr int Status = ENTRY_CODE_STATUS;
inline constexpr int Progress = ENTRY_CODE_PROGRESS;
inline constexpr int ToolpathHeader = ENTRY_CODE_TOOLPATH_HEADER;
inline constexpr int Point = ENTRY_CODE_POINT;
inline constexpr int Arc = ENTRY_CODE_ARC;
inline constexpr int HorizontalToolpath = ENTRY_CODE_HORIZONTAL_TOOLPATH;
inline constexpr int ToolpathEnd = ENTRY_CODE_TOOLPATH_END;
inline constexpr int BoundaryStart = ENTRY_CODE_BOUNDARY_START;
inline constexpr int BoundaryPoint = ENTRY_CODE_BOUNDARY_POINT;
inline constexpr int BoundaryArc = ENTRY_CODE_BOUNDARY_ARC;
inline constexpr int BoundaryEnd = ENTRY_CODE_BOUNDARY_END;
inline constexpr int RapidBreak = ENTRY_CODE_RAPID_BREAK;
inline constexpr int Message = ENTRY_CODE_MESSAGE;
inline constexpr int StopWake = ENTRY_CODE_STOP_WAKE;
}  // namespace CallbackCode

enum class EntryStatus : int32_t {
  PlanFailed = ENTRY_STATUS_PLAN_FAILED,
  MacroRejected = ENTRY_STATUS_MACRO_REJECTED,
  NoMacroPath = ENTRY_STATUS_NO_MACRO_PATH,
  PollingStopped = ENTRY_STATUS_POLLING_STOPPED,
  Exception = ENTRY_STATUS_EXCEPTION,
  NoOutput = ENTRY_STATUS_NO_OUTPUT,
};
#endif

#endif /* MILLROOK_ENTRY_ABI_H */
