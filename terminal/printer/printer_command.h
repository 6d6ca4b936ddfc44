// Print jobs through a command (ZOP_PRINTER="|command"): a new run of
// /bin/sh -c command for every job, in a process group of its own, that
// reads the job from a pipe. A job is printed once the command has taken it
// whole and ended with status 0; a job cut short ends the command's group
// before the pipe closes, so that the command never takes the end of its
// input for the end of a whole job.
#pragma once

#include <csignal>

// The command every job of the run goes to (what follows the '|'). Returns 0,
// or the error number of a command that cannot be kept: ENOENT for none,
// ENAMETOOLONG for one too long.
int ChooseJobCommand(const char* command);

// The running job's pipe; the command is started for a new job when none
// runs. A command that cannot be started is a write fault.
int JobPipe();

// Waits until the command has taken every byte and ended; anything but
// status 0, or bytes it left unread, is a write fault.
void FinishJob();

// Ends the running job's command, if any, and lets go of its pipe: SIGTERM
// to its group, and SIGKILL for what is left of it after half a second.
void CutJob();

// The process group of a print command while its job runs (0: none).
extern volatile std::sig_atomic_t JobGroupToEnd;

// For the ending signals' handlers, before the program's end closes the
// job's pipe: ends the running job's command group as CutJob does (SIGTERM,
// SIGKILL for what is left after half a second). Async-signal-safe.
void EndJobGroupOnSignal();
