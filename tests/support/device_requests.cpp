/*
 * Asks /dev/null, a character device that is no printer, for a printer status and uses errno to
 * tell an emulator's ENOSYS from the kernel's own ENOTTY.
 */
#include "support/device_requests.h"

#include <cerrno>
#include <fcntl.h>
#include <linux/lp.h>
#include <sys/ioctl.h>
#include <unistd.h>

const char* PrinterStatusRequestUnanswered() {
  int device = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (device < 0) return "no /dev/null to ask";
  int status = 0;
  // errno is tested before close(), which could change it.
  bool unanswered = ioctl(device, LPGETSTATUS, &status) != 0 && errno == ENOSYS;
  close(device);
  return unanswered ? "the printer status request (LPGETSTATUS) gets ENOSYS here, not the kernel's "
                      "ENOTTY: an emulator (qemu-user) does not pass it on, so every character "
                      "device shows as a printer that is not ready"
                    : nullptr;
}
