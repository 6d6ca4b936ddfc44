// How a run ends: a normal end, a report that ends it (missing file, break),
// or a fatal input/output error that names its error number. Ending jumps
// back to the driver, which restores the terminal and returns the exit code.
#pragma once

#include <climits>
#include <csignal>
#include <cstddef>

// Calls routine; an EndProgram within it comes back here at once. Answers
// that end's exit code, or RoutineReturned when routine returned by itself.
//
// The rule of the jump: EndProgram longjmps over every frame between, so no
// frame of the program's rooms (dos/, reader/, terminal/, web/) may hold an
// object with a non-trivial destructor, and none allocates: what the jump
// skips is never cleaned up. tests/rooms/jump_frames_test.sh holds the rooms
// to it, web/ built by Emscripten included (jump_frames_web_test.sh).
int CallUntilEnd(void (*routine)());
constexpr int RoutineReturned = INT_MIN;  // no exit code

[[noreturn]] void EndProgram(int exitCode);

// The run's last message, repeated on standard error once the terminal is
// restored, so that it stays readable in the shell.
void SetLastMessage(const char* message);
const char* LastMessage();

// The description of a system error number in the C library's own words,
// untranslated, or null for a number it does not know. The standard strerror
// until a realisation installs one of its own (glibc's strerrordesc_np, which
// a locale does not translate into bytes the screen cannot show).
extern const char* (*DescribeSystemError)(int errorNumber);

// The fatal error report: written on the console at the cursor, then the run
// ends with the error number as its exit code.
[[noreturn]] void FatalIoError(int errorNumber);

// An error that an earlier operation left behind without reporting it (a
// printer that could not be opened). The next write to the screen reports it
// instead of writing.
void SetPendingIoError(int errorNumber);
void CheckPendingIoError();

// The error number for a device's refusal: 150 plus the critical-error number.
constexpr int DeviceNotReady = 152;
constexpr int DeviceOutOfPaper = 159;
constexpr int DeviceWriteFault = 160;
constexpr int DeviceGeneralFailure = 162;

// Start-of-run values: no message, no pending error.
void ResetProgramEnd();
