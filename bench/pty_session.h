// One program running in its own 80x25 pseudo-terminal (TERM=xterm-256color),
// its output followed by a screen emulator. The driver writes keys into the
// terminal and waits for screens; output is read all the while, so a program
// never stalls on a full terminal.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/vt_screen.h"

struct PtySession {
  std::string Name;
  int Master = -1;
  pid_t Child = -1;
  VtScreen Screen;
  std::uint64_t BytesRead = 0;  // everything the program has written so far
  bool Closed = false;          // the program's side of the terminal is gone
  bool Capturing = false;
  std::string Captured;         // output while Capturing is set

  // A session left behind by a failed figure takes its program with it.
  ~PtySession();
};

// Time since start, for the figures.
double MillisecondsSince(std::chrono::steady_clock::time_point start);

using ScreenTest = std::function<bool(const VtScreen&)>;

// Starts the program in the directory, with a clean environment (and the
// extra entries given).
void StartSession(PtySession& session, const std::string& name,
                  const std::vector<std::string>& arguments, const std::string& directory,
                  const std::vector<std::string>& extraEnvironment = {});

// Reads output until the test holds; throws, showing the screen, after the
// timeout.
void WaitForScreen(PtySession& session, const ScreenTest& test, double timeoutSeconds,
                   const char* waitingFor);

// Reads output for the given time, calling seen after every piece of it.
void WatchScreen(PtySession& session, double seconds, const std::function<void(const VtScreen&)>& seen);

// Reads output until none has come for quietMs.
void DrainOutput(PtySession& session, int quietMs);

// Writes the keys, reading output meanwhile.
void SendKeys(PtySession& session, std::string_view keys);

// Writes count copies of key (count 0: as many as it takes), reading output
// meanwhile, until the test holds. Returns the number of keys written.
std::uint64_t StreamKeysUntil(PtySession& session, char key, std::uint64_t count,
                              const ScreenTest& test, double timeoutSeconds, const char* waitingFor);

// The scheduler's count of times the program gave up or lost the processor.
std::uint64_t ContextSwitches(const PtySession& session);

// The processor time the program has used so far, in nanoseconds.
std::uint64_t CpuNanoseconds(const PtySession& session);

// The program's own peak resident memory so far (VmHWM), in KiB; 0 once it
// has ended.
long PeakResidentKib(const PtySession& session);

// Writes the quit keys and waits for the program to end (killing it after
// the timeout). Returns its peak resident memory in KiB, the last VmHWM read
// while it still ran: the parent's memory, which ru_maxrss of a child
// carries over exec, plays no part.
long EndSession(PtySession& session, std::string_view quitKeys, double timeoutSeconds);

// The screen as text, for error reports.
std::string ScreenDump(const PtySession& session);
