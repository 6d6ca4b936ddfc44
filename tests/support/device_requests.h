// Device requests that reach the kernel only where the tests run on one: an
// emulator of another processor (qemu-user) passes on the requests it knows
// and answers ENOSYS to the rest.
#pragma once

// Null when the printer port's status request (LPGETSTATUS) reaches the
// kernel, which answers ENOTTY for a device that is no printer port;
// otherwise why a test of that answer cannot run here.
const char* PrinterStatusRequestUnanswered();
