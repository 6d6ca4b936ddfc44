/*
 * Ends a run by a jump: CallUntilEnd records its jump buffer in EndPoint, and EndProgram stores
 * the exit code in EndCode and jumps there. FatalIoError writes its report through the screen
 * model, keeps it as the last message and then ends the run. An error left in PendingError waits
 * until CheckPendingIoError turns it into such an end.
 */
#include "dos/program_end.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "dos/screen_model.h"

namespace {

const char* StandardDescription(int errorNumber) { return std::strerror(errorNumber); }

char Message[200];
int PendingError = 0;

// Where EndProgram jumps to: the innermost CallUntilEnd, and the exit code
// it answers. A jump rather than an exception, so that the program needs no
// C++ runtime library.
std::jmp_buf* EndPoint = nullptr;
int EndCode = 0;

const char* DescribeError(int errorNumber) {
  switch (errorNumber) {
    case DeviceNotReady: return "drive not ready";
    case DeviceOutOfPaper: return "printer out of paper";
    case DeviceWriteFault: return "device write fault";
    case DeviceGeneralFailure: return "hardware failure";
    default: {
      const char* description = DescribeSystemError(errorNumber);
      return description ? description : "unknown error";
    }
  }
}

}  // namespace

const char* (*DescribeSystemError)(int errorNumber) = StandardDescription;

int CallUntilEnd(void (*routine)()) {
  std::jmp_buf here;
  std::jmp_buf* outer = EndPoint;
  EndPoint = &here;
  if (setjmp(here) == 0) {
    routine();
    EndPoint = outer;
    return RoutineReturned;
  }
  // Reached by the jump alone. The outer end point is put back on both ways out, so that nested
  // calls end one level at a time; outer is not changed after setjmp, so its value still holds
  // here.
  EndPoint = outer;
  return EndCode;
}

[[noreturn]] void EndProgram(int exitCode) {
  if (EndPoint == nullptr) std::abort();  // an end outside any run
  EndCode = exitCode;
  std::longjmp(*EndPoint, 1);
}

void SetLastMessage(const char* message) {
  std::snprintf(Message, sizeof Message, "%s", message);
}

const char* LastMessage() { return Message; }

[[noreturn]] void FatalIoError(int errorNumber) {
  char report[sizeof Message];
  int length = std::snprintf(report, sizeof report, "Runtime error %d: %s.", errorNumber,
                             DescribeError(errorNumber));
  if (length < 0) length = 0;
  // snprintf returns the length the whole text needs, so a report of 250 characters counts as the
  // 199 that fit before the NUL.
  std::size_t count = static_cast<std::size_t>(length) < sizeof report
                          ? static_cast<std::size_t>(length) : sizeof report - 1;
  WriteBytes(reinterpret_cast<const std::uint8_t*>(report), count);
  WriteBytes(reinterpret_cast<const std::uint8_t*>("\r\n"), 2);
  SetLastMessage(report);
  EndProgram(errorNumber);
}

void SetPendingIoError(int errorNumber) { PendingError = errorNumber; }

void CheckPendingIoError() {
  if (PendingError == 0) return;
  int errorNumber = PendingError;
  // Cleared first, because FatalIoError does not return.
  PendingError = 0;
  FatalIoError(errorNumber);
}

void ResetProgramEnd() {
  Message[0] = '\0';
  PendingError = 0;
}
