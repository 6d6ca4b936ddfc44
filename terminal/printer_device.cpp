#include "terminal/printer_device.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <linux/lp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include "dos/console.h"
#include "dos/program_end.h"

extern char** environ;

PrinterRecord PrinterOut;
volatile std::sig_atomic_t JobGroupToEnd = 0;

namespace {

constexpr const char* FirstParallelPort = "/dev/lp0";
constexpr std::uint8_t ReadyStatus = 0x90;     // not busy, selected
constexpr std::uint8_t NotReadyStatus = PrinterIoErrorBit;

// --- opening --------------------------------------------------------------

// Opened without blocking, so that a FIFO without a reader or a device that
// does not answer cannot hang start-up; writes then block as usual.
// Returns the descriptor, or -1 with errno set.
int OpenForWriting(const char* path, int moreFlags) {
  int descriptor = open(path, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | moreFlags, 0644);
  if (descriptor < 0) return -1;
  int flags = fcntl(descriptor, F_GETFL);
  if (flags < 0 || fcntl(descriptor, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    int error = errno;
    close(descriptor);
    errno = error;
    return -1;
  }
  return descriptor;
}

// The device a terminal descriptor really is: /dev/tty and /dev/console name
// another terminal, which the kernel tells.
dev_t TerminalDevice(int descriptor) {
  unsigned int device = 0;
  if (ioctl(descriptor, TIOCGDEV, &device) == 0) return static_cast<dev_t>(device);
  struct stat info;
  return fstat(descriptor, &info) == 0 ? info.st_rdev : 0;
}

// The reader's own terminal would get the file's bytes raw, in the middle of
// the screen.
bool IsReadersTerminal(int printer) {
  dev_t device = TerminalDevice(printer);
  for (int own : {STDIN_FILENO, STDOUT_FILENO}) {
    if (isatty(own) && TerminalDevice(own) == device) return true;
  }
  return false;
}

// A serial printer gets every byte unchanged: no output processing (CR LF
// would become CR CR LF), eight bits without parity. As on the PC, nothing
// is done about a failure here.
void SetRawOutput(int terminal) {
  termios modes;
  if (tcgetattr(terminal, &modes) != 0) return;
  modes.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  modes.c_cflag = (modes.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
  tcsetattr(terminal, TCSANOW, &modes);
}

// --- status ---------------------------------------------------------------

std::uint8_t DeviceStatus() {
  struct stat info;
  if (fstat(PrinterOut.Descriptor, &info) != 0) return NotReadyStatus;
  if (!S_ISCHR(info.st_mode)) return ReadyStatus;  // a file or a FIFO
  int portStatus = 0;
  if (ioctl(PrinterOut.Descriptor, LPGETSTATUS, &portStatus) == 0) {
    return BiosPrinterStatus(portStatus);
  }
  // A character device that is no printer port (a terminal, /dev/null)
  // takes what it is given.
  return errno == ENOTTY || errno == EINVAL ? ReadyStatus : NotReadyStatus;
}

// --- waiting on a command -------------------------------------------------

void WaitAMoment() { poll(nullptr, 0, 10); }

// While the program waits on the printer, the break key and Ctrl+Z are acted
// on as at a prompt.
void StayAnswerable() { ServiceSignals(); }

// True once the command has ended; it is left to be collected.
bool JobCommandEnded() {
  siginfo_t info;
  info.si_pid = 0;
  return waitid(P_PID, static_cast<id_t>(PrinterOut.JobProcess), &info,
                WEXITED | WNOHANG | WNOWAIT) != 0 ||
         info.si_pid != 0;
}

// --- jobs through a command -----------------------------------------------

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
  char* arguments[] = {shell, option, PrinterOut.Command, nullptr};
  pid_t process;
  int failed = posix_spawn(&process, shell, &actions, &attributes, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  close(ends[0]);
  if (failed != 0) {
    close(ends[1]);
    FatalIoError(DeviceWriteFault);
  }
  PrinterOut.Descriptor = ends[1];
  PrinterOut.JobProcess = process;
  JobGroupToEnd = process;
}

// The job is printed once the command has taken every byte of it and ended
// with status 0. A command that ended or closed its input with bytes left in
// the pipe refused them: a write fault, however the timing fell.
void FinishJob() {
  for (;;) {
    int unread = 0;
    if (ioctl(PrinterOut.Descriptor, FIONREAD, &unread) != 0 || unread == 0) break;
    pollfd pipeEnd = {PrinterOut.Descriptor, 0, 0};
    if (poll(&pipeEnd, 1, 0) > 0 && (pipeEnd.revents & POLLERR) != 0) {
      FatalIoError(DeviceWriteFault);  // nobody reads the pipe any more
    }
    WaitAMoment();
    StayAnswerable();
  }
  close(PrinterOut.Descriptor);
  PrinterOut.Descriptor = -1;
  while (!JobCommandEnded()) {
    WaitAMoment();
    StayAnswerable();
  }
  JobGroupToEnd = 0;
  int status = 0;
  pid_t waited = waitpid(PrinterOut.JobProcess, &status, 0);
  PrinterOut.JobProcess = -1;
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    FatalIoError(DeviceWriteFault);
  }
}

// How long a cut-short command has to end on SIGTERM before SIGKILL follows.
constexpr int EndingGraceMoments = 50;  // 10 ms each

void CutJob() {
  if (PrinterOut.JobProcess <= 0) return;
  pid_t group = PrinterOut.JobProcess;
  kill(-group, SIGTERM);
  for (int moment = 0; moment < EndingGraceMoments && !JobCommandEnded(); ++moment) WaitAMoment();
  kill(-group, SIGKILL);  // what is left of the group, a command deaf to SIGTERM included
  JobGroupToEnd = 0;
  waitpid(group, nullptr, 0);
  if (PrinterOut.Descriptor >= 0) close(PrinterOut.Descriptor);
  PrinterOut.Descriptor = -1;
  PrinterOut.JobProcess = -1;
}

// Lets go of the printer of an earlier run in this process, and of any job
// it left running, so that every run starts with a fresh printer.
void ReleasePrinter() {
  CutJob();
  if (PrinterOut.Descriptor >= 0) close(PrinterOut.Descriptor);
  PrinterOut = PrinterRecord{};
}

// --- writing --------------------------------------------------------------

// The critical-error code for a write the printer refused.
int RefusalCode(int error) {
  switch (error) {
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return DeviceOutOfPaper;  // a file printer that can take no more
    case EPIPE:
    case EIO: return DeviceWriteFault;
    case ENODEV:
    case ENXIO:
    case EAGAIN: return DeviceNotReady;
    default: return DeviceGeneralFailure;
  }
}

// Hands the bytes over in one write; only a partial write or an interrupted
// one is continued, after the break key and Ctrl+Z have been acted on.
void WriteToPrinter(const std::uint8_t* bytes, std::size_t count) {
  if (PrinterOut.Kind == PrinterKind::None) FatalIoError(DeviceNotReady);
  if (PrinterOut.Kind == PrinterKind::Command && PrinterOut.JobProcess < 0) StartJob();
  while (count > 0) {
    ssize_t written = write(PrinterOut.Descriptor, bytes, count);
    if (written < 0 && errno != EINTR) FatalIoError(RefusalCode(errno));
    if (written == 0) FatalIoError(DeviceWriteFault);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
    if (count > 0) StayAnswerable();  // a signal cut the write short
  }
}

void Open() {
  ReleasePrinter();
  // A reader that goes away and a file at its size limit must show up as a
  // failed write, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
  const char* choice = std::getenv("ZOP_PRINTER");
  if (choice == nullptr || choice[0] == '\0') {
    // Only an existing port: the default must never create a file there.
    PrinterOut.Descriptor = OpenForWriting(FirstParallelPort, 0);
    if (PrinterOut.Descriptor >= 0) PrinterOut.Kind = PrinterKind::Device;
    return;
  }
  if (choice[0] == '|') {
    std::size_t length = std::strlen(choice + 1);
    if (length == 0) {
      SetPendingIoError(ENOENT);  // no command to open
      return;
    }
    if (length >= sizeof PrinterOut.Command) {
      SetPendingIoError(ENAMETOOLONG);
      return;
    }
    std::memcpy(PrinterOut.Command, choice + 1, length + 1);
    PrinterOut.Kind = PrinterKind::Command;
    return;
  }
  PrinterOut.Descriptor = OpenForWriting(choice, O_APPEND | O_CREAT);
  if (PrinterOut.Descriptor < 0) {
    SetPendingIoError(errno);
    return;
  }
  if (isatty(PrinterOut.Descriptor)) {
    if (IsReadersTerminal(PrinterOut.Descriptor)) {
      close(PrinterOut.Descriptor);  // no printer: not ready
      PrinterOut.Descriptor = -1;
      return;
    }
    SetRawOutput(PrinterOut.Descriptor);
  }
  PrinterOut.Kind = PrinterKind::Device;
}

std::uint8_t Status() {
  switch (PrinterOut.Kind) {
    case PrinterKind::None: return NotReadyStatus;
    case PrinterKind::Command: return ReadyStatus;
    case PrinterKind::Device: return DeviceStatus();
  }
  return NotReadyStatus;
}

// A command's job is printed once the command has taken it whole.
void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  WriteToPrinter(bytes, count);
  if (closesJob && PrinterOut.Kind == PrinterKind::Command) FinishJob();
}

}  // namespace

const PrinterPort TerminalPrinterPort = {Open, Status, Write, CutJob};

// Error and acknowledge are inverted and the low bits cleared, as the BIOS
// does. A printer that is off line counts as an error: it cannot print.
std::uint8_t BiosPrinterStatus(int portStatus) {
  std::uint8_t status = static_cast<std::uint8_t>((portStatus & 0xF8) ^ (LP_PERRORP | LP_PACK));
  if ((portStatus & LP_PSELECD) == 0) status |= PrinterIoErrorBit;
  return status;
}
