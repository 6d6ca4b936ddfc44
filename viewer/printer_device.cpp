#include "viewer/printer_device.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/lp.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "console/console.h"
#include "console/program_end.h"

extern char** environ;

PrinterRecord PrinterOut;
std::uint8_t (*PrinterStatusForTests)(std::uint8_t port) = nullptr;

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

// Lets go of the printer of an earlier run in this process, and of any job
// it left running, so that every run starts with a fresh printer.
void ReleasePrinter() {
  if (PrinterOut.Descriptor >= 0) close(PrinterOut.Descriptor);
  if (PrinterOut.JobProcess > 0) waitpid(PrinterOut.JobProcess, nullptr, 0);
  PrinterOut = PrinterRecord{};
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

// --- jobs through a command -----------------------------------------------

// Starts /bin/sh -c command with a pipe as its standard input; its output
// goes to /dev/null, so that it cannot draw on the reader's screen.
void StartJob() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) FatalIoError(DeviceWriteFault);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  // The reader ignores SIGPIPE; the command gets the usual behaviour back.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t defaults;
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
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
}

// Closes the job's pipe and waits for the command; one that fails is a
// write fault.
void FinishJob() {
  close(PrinterOut.Descriptor);
  PrinterOut.Descriptor = -1;
  int status = 0;
  pid_t waited;
  do {
    waited = waitpid(PrinterOut.JobProcess, &status, 0);
  } while (waited < 0 && errno == EINTR);
  PrinterOut.JobProcess = -1;
  if (waited < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    FatalIoError(DeviceWriteFault);
  }
}

// --- writing --------------------------------------------------------------

// The critical-error code for a write the printer refused.
int RefusalCode(int error) {
  switch (error) {
    case ENOSPC: return DeviceOutOfPaper;
    case EPIPE:
    case EIO: return DeviceWriteFault;
    case ENODEV:
    case ENXIO:
    case EAGAIN: return DeviceNotReady;
    default: return DeviceGeneralFailure;
  }
}

// Hands the bytes over in one write; only a partial write or an interrupted
// one is continued. The break key ends the run between writes.
void WriteToPrinter(const std::uint8_t* bytes, std::size_t count) {
  CheckBreak();
  UpdateScreen();  // a device may keep us waiting: the row says what is going on
  if (PrinterOut.Kind == PrinterKind::None) FatalIoError(DeviceNotReady);
  if (PrinterOut.Kind == PrinterKind::Command && PrinterOut.JobProcess < 0) StartJob();
  while (count > 0) {
    ssize_t written = write(PrinterOut.Descriptor, bytes, count);
    if (written < 0 && errno == EINTR) {
      CheckBreak();  // the break key interrupted a write that the device held up
      continue;
    }
    if (written < 0) FatalIoError(RefusalCode(errno));
    if (written == 0) FatalIoError(DeviceWriteFault);
    bytes += written;
    count -= static_cast<std::size_t>(written);
  }
}

}  // namespace

void OpenPrinter() {
  ReleasePrinter();
  // A reader that goes away must show up as a failed write, not end the run.
  std::signal(SIGPIPE, SIG_IGN);
  const char* choice = std::getenv("ZOP_PRINTER");
  if (choice == nullptr || choice[0] == '\0') {
    // Only an existing port: the default must never create a file there.
    PrinterOut.Descriptor = OpenForWriting(FirstParallelPort, 0);
    if (PrinterOut.Descriptor >= 0) PrinterOut.Kind = PrinterKind::Device;
    return;
  }
  if (choice[0] == '|') {
    std::size_t length = std::strlen(choice + 1);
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
  PrinterOut.Kind = PrinterKind::Device;
}

// Error and acknowledge are inverted and the low bits cleared, as the BIOS
// does. A printer that is off line counts as an error: it cannot print.
std::uint8_t BiosPrinterStatus(int portStatus) {
  std::uint8_t status = static_cast<std::uint8_t>((portStatus & 0xF8) ^ (LP_PERRORP | LP_PACK));
  if ((portStatus & LP_PSELECD) == 0) status |= PrinterIoErrorBit;
  return status;
}

std::uint8_t PrinterStatus(std::uint8_t port) {
  if (PrinterStatusForTests != nullptr) return PrinterStatusForTests(port);
  switch (PrinterOut.Kind) {
    case PrinterKind::None: return NotReadyStatus;
    case PrinterKind::Command: return ReadyStatus;
    case PrinterKind::Device: return DeviceStatus();
  }
  return NotReadyStatus;
}

void SendPrinterLine(const Text<80>& line) {
  std::uint8_t bytes[82];
  std::memcpy(bytes, line.Chars, line.Length);
  bytes[line.Length] = 0x0D;
  bytes[line.Length + 1] = 0x0A;
  WriteToPrinter(bytes, line.Length + 2);
}

void SendFormFeedLine() {
  constexpr std::uint8_t FormFeedLine[] = {0x0C, 0x0D, 0x0A};
  WriteToPrinter(FormFeedLine, sizeof FormFeedLine);
  if (PrinterOut.Kind == PrinterKind::Command) FinishJob();
}
