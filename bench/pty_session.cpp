/*
 * Runs a program as the child of a pseudo-terminal and drives it from a single thread. The
 * waiting, watching, draining and key-sending functions go through Exchange, which does one poll,
 * then at most one write of keys and one read of output. What is read goes to the screen emulator,
 * and the callers' tests look at that emulated screen. StartSession must come first, and
 * EndSession or the destructor reaps the child. Resource figures come from the child's /proc files
 * and so must be read while it still runs.
 */
#include "bench/pty_session.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as "wait for ever". Fractions are dropped,
// so with 0.9 ms left the result is 0 and poll returns at once.
int MillisecondsLeft(Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : static_cast<int>(left);
}

Clock::time_point After(double seconds) {
  return Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
}

// The descriptor is non-blocking, so a full terminal shows up as EAGAIN; the loop then waits up to
// 10 ms for room and tries again.
void WriteAll(int descriptor, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t written = write(descriptor, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (errno == EAGAIN || errno == EINTR) {
      pollfd room{descriptor, POLLOUT, 0};
      poll(&room, 1, 10);
    } else {
      return;  // the program has gone; its end is noticed on the next read
    }
  }
}

// One round of traffic: waits up to timeoutMs for output or for room for the
// keys, reads what has come and writes what fits. Returns the bytes read.
std::size_t Exchange(PtySession& session, int timeoutMs, std::string_view& keys) {
  // Dropping the keys lets loops that wait for them to run out finish. The sleep keeps callers
  // that run for a set time from spinning on a dead terminal.
  if (session.Closed) {
    keys = {};
    std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
    return 0;
  }
  // Room for writing is asked for only when there are keys. A terminal usually has room, so asking
  // each time would make poll return at once and turn waiting into a busy loop.
  pollfd traffic{session.Master, static_cast<short>(POLLIN | (keys.empty() ? 0 : POLLOUT)), 0};
  if (poll(&traffic, 1, timeoutMs) <= 0) return 0;
  if ((traffic.revents & POLLOUT) && !keys.empty()) {
    // A short write is normal: the view is the caller's own, so what remains in it is what has
    // still to be sent.
    ssize_t written = write(session.Master, keys.data(), keys.size());
    if (written > 0) keys.remove_prefix(static_cast<std::size_t>(written));
  }
  // A hang-up or error also leads to the read, which first delivers any output still held and then
  // reports the end.
  if (!(traffic.revents & (POLLIN | POLLHUP | POLLERR))) return 0;
  static char buffer[1 << 16];
  ssize_t count = read(session.Master, buffer, sizeof buffer);
  if (count <= 0) {
    // On Linux, reading the master side fails with EIO once the program's side is closed. That
    // counts as the end, as a zero read does; EAGAIN and EINTR only mean nothing came this time.
    if (count == 0 || (errno != EAGAIN && errno != EINTR)) session.Closed = true;
    return 0;
  }
  std::size_t got = static_cast<std::size_t>(count);
  FeedVt(session.Screen, buffer, got);
  session.BytesRead += got;
  if (session.Capturing) session.Captured.append(buffer, got);
  // The emulator's answers go back as a real terminal's would, since a program may wait for one
  // before it goes on. Clearing them keeps them from being sent twice.
  if (!session.Screen.Replies.empty()) {
    WriteAll(session.Master, session.Screen.Replies);
    session.Screen.Replies.clear();
  }
  return got;
}

// The first line of the message stands on its own, as in "zop: timed out waiting for the menu";
// the screen follows after the newline.
[[noreturn]] void TimedOut(const PtySession& session, const char* waitingFor) {
  throw std::runtime_error(session.Name + (session.Closed ? ": ended before " : ": timed out waiting for ") +
                           waitingFor + "\n" + ScreenDump(session));
}

std::string ProcessFile(const PtySession& session, const char* name) {
  std::ifstream file("/proc/" + std::to_string(session.Child) + "/" + name);
  return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

// Reads the decimal number after the field's name; strtoull skips the blanks between them. A
// missing field gives 0, as does the empty text of a process that can't be read.
std::uint64_t StatusNumber(const std::string& text, const char* field) {
  auto at = text.find(field);
  return at == std::string::npos ? 0 : std::strtoull(text.c_str() + at + std::strlen(field), nullptr, 10);
}

}  // namespace

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// A negative Master means the session was never started or EndSession has already finished it.
// Otherwise the kill comes before the wait, which could block for ever on a running program, and
// the wait leaves no zombie.
PtySession::~PtySession() {
  if (Master < 0) return;
  kill(Child, SIGKILL);
  waitpid(Child, nullptr, 0);
  close(Master);
}

void StartSession(PtySession& session, const std::string& name,
                  const std::vector<std::string>& arguments, const std::string& directory,
                  const std::vector<std::string>& extraEnvironment) {
  session.Name = name;
  ResetVt(session.Screen);
  session.BytesRead = 0;
  session.Closed = false;
  session.Capturing = false;
  session.Captured.clear();
  winsize size{};
  size.ws_row = VtRows;
  size.ws_col = VtColumns;
  // The window size is set before the program starts, so its first look at the terminal already
  // finds the right one.
  pid_t child = forkpty(&session.Master, nullptr, nullptr, &size);
  if (child < 0) throw std::runtime_error("forkpty failed: " + std::string(std::strerror(errno)));
  if (child == 0) {
    // _exit, not exit: the child holds a copy of the benchmark's unwritten stdio buffers, which
    // exit would print a second time.
    if (chdir(directory.c_str()) != 0) _exit(126);
    std::vector<std::string> environment = {
        "TERM=xterm-256color", "LANG=C.UTF-8", "LC_ALL=C.UTF-8", "LESSHISTFILE=-",
        "ZOP_PRINTER=/dev/null", std::string("PATH=") + (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin"),
        std::string("HOME=") + (std::getenv("HOME") ? std::getenv("HOME") : "/tmp"),
    };
    environment.insert(environment.end(), extraEnvironment.begin(), extraEnvironment.end());
    // These arrays only point into the strings above, which must stay unchanged until the exec.
    std::vector<char*> argv, envp;
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    for (const auto& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    execvpe(argv[0], argv.data(), envp.data());
    _exit(127);
  }
  session.Child = child;
  fcntl(session.Master, F_SETFD, FD_CLOEXEC);  // later children must not hold this terminal open
  // Without O_NONBLOCK a write to a program that isn't taking its keys could block, and its output
  // would go unread meanwhile.
  fcntl(session.Master, F_SETFL, fcntl(session.Master, F_GETFL) | O_NONBLOCK);
}

void WaitForScreen(PtySession& session, const ScreenTest& test, double timeoutSeconds,
                   const char* waitingFor) {
  auto deadline = After(timeoutSeconds);
  std::string_view noKeys;
  // The test is tried before anything is read, so a screen that already fits returns at once.
  // After sending a key, wait for something the old screen did not show.
  while (!test(session.Screen)) {
    if (Clock::now() >= deadline || session.Closed) TimedOut(session, waitingFor);
    Exchange(session, MillisecondsLeft(deadline), noKeys);
  }
}

void WatchScreen(PtySession& session, double seconds, const std::function<void(const VtScreen&)>& seen) {
  auto deadline = After(seconds);
  std::string_view noKeys;
  while (Clock::now() < deadline) {
    if (Exchange(session, MillisecondsLeft(deadline), noKeys) > 0) seen(session.Screen);
  }
}

void DrainOutput(PtySession& session, int quietMs) {
  std::string_view noKeys;
  // Each piece of output starts the quiet time afresh. There is no overall limit, so this suits a
  // program that settles.
  while (!session.Closed && Exchange(session, quietMs, noKeys) > 0) {
  }
}

void SendKeys(PtySession& session, std::string_view keys) {
  while (!keys.empty() && !session.Closed) Exchange(session, 100, keys);
}

std::uint64_t StreamKeysUntil(PtySession& session, char key, std::uint64_t count,
                              const ScreenTest& test, double timeoutSeconds, const char* waitingFor) {
  const std::string burst(4096, key);
  auto deadline = After(timeoutSeconds);
  std::uint64_t written = 0;
  while (!test(session.Screen)) {
    if (Clock::now() >= deadline || session.Closed) TimedOut(session, waitingFor);
    // With count 10000 and every write taken whole, the bursts are 4096, 4096 and 1808 keys. After
    // that the view is empty and the loop only reads until the test holds.
    std::uint64_t left = count == 0 ? burst.size() : count - written;
    std::string_view keys(burst.data(), left < burst.size() ? left : burst.size());
    std::size_t offered = keys.size();
    Exchange(session, MillisecondsLeft(deadline), keys);
    // Only keys the terminal accepted are counted; the rest of a burst is offered again in the
    // next round.
    written += offered - keys.size();
  }
  return written;
}

std::uint64_t ContextSwitches(const PtySession& session) {
  std::string text = ProcessFile(session, "status");
  // The leading newline ties the match to the start of a line; without it the first search could
  // also match inside "nonvoluntary_ctxt_switches:".
  return StatusNumber(text, "\nvoluntary_ctxt_switches:") +
         StatusNumber(text, "\nnonvoluntary_ctxt_switches:");
}

std::uint64_t CpuNanoseconds(const PtySession& session) {
  return std::strtoull(ProcessFile(session, "schedstat").c_str(), nullptr, 10);  // its first field
}

long PeakResidentKib(const PtySession& session) {
  return static_cast<long>(StatusNumber("\n" + ProcessFile(session, "status"), "\nVmHWM:"));
}

long EndSession(PtySession& session, std::string_view quitKeys, double timeoutSeconds) {
  // Read before the quit keys go out, as the program may be gone before the loop gets to read it.
  long peak = PeakResidentKib(session);
  SendKeys(session, quitKeys);
  auto deadline = After(timeoutSeconds);
  int status = 0;
  // Until it has ended: an ended program (a zombie) no longer shows VmHWM.
  while (waitpid(session.Child, &status, WNOHANG) == 0) {
    // The program can end between the waitpid and this read, which then gives 0; the maximum keeps
    // the earlier value.
    peak = std::max(peak, PeakResidentKib(session));
    if (Clock::now() >= deadline) {
      kill(session.Child, SIGKILL);
      waitpid(session.Child, &status, 0);
      break;
    }
    std::string_view noKeys;
    // Goes on reading so that the program can't stall on its last output, and paces the loop at
    // about 1 ms a round.
    Exchange(session, 1, noKeys);
  }
  close(session.Master);
  // Tells the destructor there is nothing left to do. The child has been reaped, so its process
  // number may already belong to another program.
  session.Master = -1;
  session.Closed = true;
  return peak;
}

std::string ScreenDump(const PtySession& session) {
  std::string dump;
  for (int row = 1; row <= VtRows; ++row) {
    dump += '|';
    dump += VtRowText(session.Screen, row);
    dump += '\n';
  }
  return dump;
}
