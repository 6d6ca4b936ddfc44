#include "terminal/printer/printer_command.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dos/console.h"
#include "dos/program_end.h"

extern char** environ;

volatile std::sig_atomic_t JobGroupToEnd = 0;

namespace {

char Command[4096] = {};
int JobInput = -1;      // the running job's pipe
pid_t JobProcess = -1;  // the command's process while a job runs

void WaitAMoment() { poll(nullptr, 0, 10); }

// While the program waits on the printer, the break key and Ctrl+Z are acted
// on as at a prompt.
void StayAnswerable() { ServiceSignals(); }

// True once the command has ended; it is left to be collected.
bool JobCommandEnded() {
  siginfo_t info;
  info.si_pid = 0;
  return waitid(P_PID, static_cast<id_t>(JobProcess), &info,
                WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

// How long a cut-short command has to end on SIGTERM before SIGKILL follows.
constexpr int EndingGraceMoments = 50;  // 10 ms each

// SIGTERM to the command's group, the grace for its first process to end
// (collected when it does), then SIGKILL for whatever is left of the group,
// a command deaf to SIGTERM included. Calls only what a signal handler may.
void EndCommandGroup(pid_t group) {
  kill(-group, SIGTERM);
  for (int moment = 0; moment < EndingGraceMoments; ++moment) {
    if (waitpid(group, nullptr, WNOHANG) != 0) break;
    WaitAMoment();
  }
  kill(-group, SIGKILL);
}

// Starts /bin/sh -c command in a process group of its own (the break key and
// Ctrl+Z are the reader's), with a pipe as its standard input; its output
// goes to /dev/null, so that it cannot draw on the reader's screen.
void StartJob() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) FatalIoError(DeviceWriteFault);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The signals the reader ignores come back to their usual behaviour.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setpgroup(&attributes, 0);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
  char shell[] = "/bin/sh";
  char option[] = "-c";
  char* arguments[] = {shell, option, Command, nullptr};
  pid_t process;
  int failed = posix_spawn(&process, shell, &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    FatalIoError(DeviceWriteFault);
  }
  JobInput = ends[1];
  JobProcess = process;
  JobGroupToEnd = process;
}

}  // namespace

int ChooseJobCommand(const char* command) {
  std::size_t length = std::strlen(command);
  if (length == 0) return ENOENT;
  if (length >= sizeof Command) return ENAMETOOLONG;
  std::memcpy(Command, command, length + 1);
  return 0;
}

int JobPipe() {
  if (JobProcess < 0) StartJob();
  return JobInput;
}

// The job is printed once the command has taken every byte of it and ended
// with status 0. A command that ended or closed its input with bytes left in
// the pipe refused them: a write fault, however the timing fell.
void FinishJob() {
  for (;;) {
    int unread = 0;
    if (ioctl(JobInput, FIONREAD, &unread) != 0 || unread == 0) break;
    pollfd pipeEnd = {JobInput, 0, 0};
    if (poll(&pipeEnd, 1, 0) > 0 && (pipeEnd.revents & POLLERR) != 0) {
      FatalIoError(DeviceWriteFault);  // nobody reads the pipe any more
    }
    WaitAMoment();
    StayAnswerable();
  }
  close(JobInput);
  JobInput = -1;
  while (!JobCommandEnded()) {
    WaitAMoment();
    StayAnswerable();
  }
  JobGroupToEnd = 0;
  int status = 0;
  pid_t waited = waitpid(JobProcess, &status, 0);
  JobProcess = -1;
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    FatalIoError(DeviceWriteFault);
  }
}

void CutJob() {
  if (JobProcess <= 0) return;
  pid_t group = JobProcess;
  EndCommandGroup(group);
  JobGroupToEnd = 0;
  waitpid(group, nullptr, 0);  // unless the grace collected it already
  if (JobInput >= 0) close(JobInput);
  JobInput = -1;
  JobProcess = -1;
}

void EndJobGroupOnSignal() {
  if (JobGroupToEnd > 0) EndCommandGroup(static_cast<pid_t>(JobGroupToEnd));
}
