#include "terminal/printer/printer_device.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <initializer_list>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include "dos/console.h"
#include "dos/program_end.h"
#include "terminal/printer/printer_command.h"

namespace {

enum class PrinterKind : std::uint8_t { None, Device, Command };

// The printer of the run: what ZOP_PRINTER chose, and the device or file
// while it is one (a command's jobs have pipes of their own).
PrinterKind Kind = PrinterKind::None;
int Device = -1;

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
  if (fstat(Device, &info) != 0) return NotReadyStatus;
  if (!S_ISCHR(info.st_mode)) return ReadyStatus;  // a file or a FIFO
  int portStatus = 0;
  if (ioctl(Device, LPGETSTATUS, &portStatus) == 0) {
    return BiosPrinterStatus(portStatus);
  }
  // A character device that is no printer port (a terminal, /dev/null)
  // takes what it is given.
  return errno == ENOTTY || errno == EINVAL ? ReadyStatus : NotReadyStatus;
}

// Lets go of the printer of an earlier run in this process, and of any job
// it left running, so that every run starts with a fresh printer.
void ReleasePrinter() {
  CutJob();
  if (Device >= 0) close(Device);
  Device = -1;
  Kind = PrinterKind::None;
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
  if (Kind == PrinterKind::None) FatalIoError(DeviceNotReady);
  int printer = Kind == PrinterKind::Command ? JobPipe() : Device;
  while (count > 0) {
    ssize_t written = write(printer, bytes, count);
    if (written < 0 && errno != EINTR) FatalIoError(RefusalCode(errno));
    if (written == 0) FatalIoError(DeviceWriteFault);
    if (written > 0) {
      bytes += written;
      count -= static_cast<std::size_t>(written);
    }
    if (count > 0) ServiceSignals();  // a signal cut the write short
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
    Device = OpenForWriting(FirstParallelPort, 0);
    if (Device >= 0) Kind = PrinterKind::Device;
    return;
  }
  if (choice[0] == '|') {
    int error = ChooseJobCommand(choice + 1);
    if (error != 0) {
      SetPendingIoError(error);  // no command to run
      return;
    }
    Kind = PrinterKind::Command;
    return;
  }
  Device = OpenForWriting(choice, O_APPEND | O_CREAT);
  if (Device < 0) {
    SetPendingIoError(errno);
    return;
  }
  if (isatty(Device)) {
    if (IsReadersTerminal(Device)) {
      close(Device);  // no printer: not ready
      Device = -1;
      return;
    }
    SetRawOutput(Device);
  }
  Kind = PrinterKind::Device;
}

std::uint8_t Status() {
  switch (Kind) {
    case PrinterKind::None: return NotReadyStatus;
    case PrinterKind::Command: return ReadyStatus;
    case PrinterKind::Device: return DeviceStatus();
  }
  return NotReadyStatus;
}

// A command's job is printed once the command has taken it whole.
void Write(const std::uint8_t* bytes, std::size_t count, bool closesJob) {
  WriteToPrinter(bytes, count);
  if (closesJob && Kind == PrinterKind::Command) FinishJob();
}

}  // namespace

const PrinterPort TerminalPrinterPort = {Open, Status, Write, CutJob, EndJobGroupOnSignal};

// Error and acknowledge are inverted and the low bits cleared, as the BIOS
// does. A printer that is off line counts as an error: it cannot print.
std::uint8_t BiosPrinterStatus(int portStatus) {
  std::uint8_t status = static_cast<std::uint8_t>((portStatus & 0xF8) ^ (LP_PERRORP | LP_PACK));
  if ((portStatus & LP_PSELECD) == 0) status |= PrinterIoErrorBit;
  return status;
}
