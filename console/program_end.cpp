/*
 * Ends the program by throwing ProgramEnd with an exit code, so the stack unwinds to whoever
 * catches it. A fatal error is written to the console and kept as the last message before the
 * throw. An error can also be noted first and raised at a later check.
 */
#include "console/program_end.h"

#include <cstdio>
#include <cstring>

#include "console/screen_model.h"

volatile std::sig_atomic_t JobGroupToEnd = 0;

namespace {

char Message[200];
int PendingError = 0;

const char* DescribeError(int errorNumber) {
  switch (errorNumber) {
    case DeviceNotReady: return "drive not ready";
    case DeviceOutOfPaper: return "printer out of paper";
    case DeviceWriteFault: return "device write fault";
    case DeviceGeneralFailure: return "hardware failure";
    default: {
      const char* description = strerrordesc_np(errorNumber);
      return description ? description : "unknown error";
    }
  }
}

}  // namespace

[[noreturn]] void EndProgram(int exitCode) { throw ProgramEnd{exitCode}; }

void SetLastMessage(const char* message) {
  std::snprintf(Message, sizeof Message, "%s", message);
}

const char* LastMessage() { return Message; }

[[noreturn]] void FatalIoError(int errorNumber) {
  char report[sizeof Message];
  int length = std::snprintf(report, sizeof report, "Runtime error %d: %s.", errorNumber,
                             DescribeError(errorNumber));
  if (length < 0) length = 0;
  // snprintf returns the length it wanted, not what it stored: a report of 250 characters gives
  // 199 here, leaving out the terminating zero.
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
  // Cleared before the call that never returns, or the same error would be raised again at the
  // next check.
  PendingError = 0;
  FatalIoError(errorNumber);
}

void ResetProgramEnd() {
  Message[0] = '\0';
  PendingError = 0;
}
