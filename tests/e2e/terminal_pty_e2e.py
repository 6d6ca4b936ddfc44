#!/usr/bin/env python3
"""zop on a pseudo-terminal that this script plays itself, for what tmux
cannot show:

- a frozen link: the terminal stops reading zop's output, so that zop blocks
  in a frame write; each of SIGTERM, SIGHUP, SIGQUIT and Ctrl+C must still end
  the run within a second, with its exit code, the terminal's modes restored
  and its output left blocking as the shell had it; Ctrl+Z and SIGTSTP must
  stop zop within a second, with the shell's modes back, when it runs as a
  job of a shell with job control, and once it is continued on a link that
  works again it draws its whole screen;
- the window-size request: a terminal smaller than 80x25 is asked for room
  (CSI 8 ; rows ; columns t), a terminal that honours it is asked for its own
  size back on the way out (the ending signals' way included), and one that
  ignores it, or that the reader resizes himself, is not.

Usage: terminal_pty_e2e.py <path to the built zop> <source directory>
"""
import fcntl
import os
import pty
import re
import select
import signal
import struct
import subprocess
import sys
import tempfile
import termios
import time

ZOP = os.path.realpath(sys.argv[1])

# The write system call's number, to see in /proc that zop waits in a write.
WRITE_SYSCALL = {"x86_64": 1, "aarch64": 64, "riscv64": 64, "i686": 4, "armv7l": 4}


def set_size(descriptor, columns, rows):
    fcntl.ioctl(descriptor, termios.TIOCSWINSZ, struct.pack("HHHH", rows, columns, 0, 0))


def request(columns, rows):
    return b"\033[8;%d;%dt" % (rows, columns)


def requests_in(output):
    """The window-size requests in zop's output, as (columns, rows)."""
    return [(int(columns), int(rows)) for rows, columns in re.findall(rb"\033\[8;(\d+);(\d+)t", output)]


class Terminal:
    """zop on a new pseudo-terminal of columns x rows, as its controlling
    terminal, in an issue directory whose editorial has 30 lines (or none)."""

    def __init__(self, columns=80, rows=25, editorial=True):
        self.issue = tempfile.TemporaryDirectory()
        if editorial:
            with open(os.path.join(self.issue.name, "README.007"), "wb") as file:
                file.write(b"".join(b"Line %d\r\n" % n for n in range(1, 31)))
        self.master, self.slave = pty.openpty()
        set_size(self.slave, columns, rows)
        self.modes_before = termios.tcgetattr(self.slave)
        self.output = b""
        self.zop = self.start([ZOP])
        self.pid = self.zop.pid

    def start(self, command):
        """command as the session leader on the pseudo-terminal, its controlling terminal."""
        env = dict(os.environ, TERM="xterm-256color", LC_ALL="C.UTF-8",
                   ZOP_PRINTER=os.path.join(self.issue.name, "printer"))
        return subprocess.Popen(
            command, cwd=self.issue.name, env=env, stdin=self.slave, stdout=self.slave,
            stderr=self.slave, start_new_session=True,
            preexec_fn=lambda: fcntl.ioctl(0, termios.TIOCSCTTY, 0))

    def read(self, seconds):
        """Reads what zop writes for this long."""
        deadline = time.monotonic() + seconds
        while (left := deadline - time.monotonic()) > 0:
            if select.select([self.master], [], [], left)[0]:
                try:
                    self.output += os.read(self.master, 65536)
                except OSError:
                    return

    def read_until(self, wanted, seconds=10):
        deadline = time.monotonic() + seconds
        while wanted not in self.output and time.monotonic() < deadline:
            self.read(0.05)
        return wanted in self.output

    def wait_for_exit(self, seconds=20):
        """Reads until zop ends; its exit code."""
        deadline = time.monotonic() + seconds
        while self.zop.poll() is None and time.monotonic() < deadline:
            self.read(0.05)
        self.read(0.1)
        return self.zop.poll()

    def close(self):
        if self.zop.poll() is None:
            self.zop.kill()
            self.zop.wait()
        os.close(self.master)
        os.close(self.slave)
        self.issue.cleanup()


# A shell with job control, as an interactive one would be: zop runs as a
# job of its own in the foreground, so that a stop is real (the group of a
# session leader is orphaned, and the kernel never stops it). The shell
# notes zop's pid; when zop stops it touches "stopped" and continues it with
# fg once "resume" exists; at the end it notes zop's exit code in "exit".
# (Its own standard error stays the terminal: bash takes the terminal for its
# jobs through it.)
JOB_SHELL = r"""
set -m
bash -c 'echo $$ >"$PWD/pid.tmp"; mv "$PWD/pid.tmp" "$PWD/pid"; exec "$0"' "$1" 2>"$PWD/stderr"
code=$?
while ((code == 128 + 20)); do
  touch stopped
  until [[ -e resume ]]; do sleep 0.05; done
  rm -f resume stopped
  fg >/dev/null
  code=$?
done
echo $code >exit
"""


class JobTerminal(Terminal):
    """zop as a job of a job-control shell on the pseudo-terminal."""

    def start(self, command):
        return super().start(["bash", "-c", JOB_SHELL, "job shell"] + command)

    def __init__(self):
        super().__init__()
        self.shell = self.zop
        deadline = time.monotonic() + 10
        while not os.path.exists(self.file("pid")):
            assert time.monotonic() < deadline, "the job shell did not start zop"
            time.sleep(0.02)
        self.pid = int(open(self.file("pid")).read())

    def file(self, name):
        return os.path.join(self.issue.name, name)

    def close(self):
        try:
            os.kill(self.pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
        super().close()


def process_state(pid):
    """The state letter of /proc/pid/stat (R, S, T...); after the name, which may hold blanks."""
    with open("/proc/%d/stat" % pid) as file:
        return file.read().rsplit(")", 1)[1].split()[0]


def waits_in_a_write(pid):
    with open("/proc/%d/syscall" % pid) as file:
        return file.read().split()[0] == str(WRITE_SYSCALL[os.uname().machine])


def freeze(terminal):
    """Stops reading zop's output and makes it write whole screens (each
    window-size change redraws everything) until it waits in a write that
    does not end, and stays there."""
    terminal.read(0.3)
    deadline = time.monotonic() + 20
    steady = 0
    change = 0
    while steady < 10:
        if time.monotonic() > deadline:
            raise AssertionError("zop does not block in a write to a terminal that stopped reading")
        change += 1
        set_size(terminal.master, 80 + change % 2, 25 + change % 2)
        time.sleep(0.02)
        steady = steady + 1 if waits_in_a_write(terminal.pid) else 0


# --- rows -------------------------------------------------------------------

def frozen_link(end, expected_code):
    """end(terminal) sends the signal; the run must be over within a second."""
    def row():
        terminal = Terminal()
        try:
            freeze(terminal)
            started = time.monotonic()
            end(terminal)
            try:
                code = terminal.zop.wait(timeout=5)
            except subprocess.TimeoutExpired:
                raise AssertionError("zop did not end within 5 s")
            elapsed = time.monotonic() - started
            assert elapsed < 1.0, "zop ended only after %.2f s" % elapsed
            assert code == expected_code, "exit code %s, expected %d" % (code, expected_code)
            assert termios.tcgetattr(terminal.slave) == terminal.modes_before, "the terminal's modes are not restored"
            assert not fcntl.fcntl(terminal.slave, fcntl.F_GETFL) & os.O_NONBLOCK, \
                "the terminal's output is left non-blocking"
            return "ended in %d ms" % (elapsed * 1000)
        finally:
            terminal.close()
    return row


def until(condition, seconds, what):
    deadline = time.monotonic() + seconds
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(what)
        time.sleep(0.01)


def frozen_link_stop(stop):
    """stop(terminal) asks zop to stop while it waits in a frame write: it
    must be stopped within a second with the shell's modes back. Continued
    on a link that reads again, it draws the pager's whole page, and the run
    goes on to its normal end."""
    def row():
        terminal = JobTerminal()
        try:
            os.write(terminal.master, b" ")  # past the title, to the editorial's first page
            assert terminal.read_until(b"README.007"), "no pager"
            freeze(terminal)
            started = time.monotonic()
            stop(terminal)
            until(lambda: process_state(terminal.pid) == "T", 5, "zop did not stop within 5 s")
            elapsed = time.monotonic() - started
            assert elapsed < 1.0, "zop stopped only after %.2f s" % elapsed
            assert termios.tcgetattr(terminal.slave) == terminal.modes_before, \
                "the terminal's modes are not the shell's while zop is stopped"
            # The link works again: what was queued is read (the shell's
            # note of the stop too, which it waits to write).
            until(lambda: terminal.read(0.05) or os.path.exists(terminal.file("stopped")), 10,
                  "the job shell did not see zop stop")
            drain(terminal)
            resumed_at = len(terminal.output)
            open(terminal.file("resume"), "w").close()
            lines = [re.compile(rb"Line %d(?!\d)" % n) for n in range(1, 22)]
            until(lambda: terminal.read(0.05) or
                  all(line.search(text_of(terminal.output[resumed_at:])) for line in lines),
                  10, "the page was not drawn whole after the resume")
            os.write(terminal.master, b"E")
            until(lambda: terminal.read(0.05) or b"Exit the ZOP User Interface" in text_of(terminal.output),
                  10, "E did not leave the pager")
            os.write(terminal.master, b"*")
            until(lambda: os.path.exists(terminal.file("exit")), 10, "the run did not end")
            terminal.read(0.1)
            code = open(terminal.file("exit")).read().strip()
            assert code == "0", "exit code %s, expected 0" % code
            assert termios.tcgetattr(terminal.slave) == terminal.modes_before, "the terminal's modes are not restored"
            return "stopped in %d ms" % (elapsed * 1000)
        finally:
            terminal.close()
    return row


def drain(terminal):
    """Reads until nothing more comes for 0.3 s."""
    while True:
        seen = len(terminal.output)
        terminal.read(0.3)
        if len(terminal.output) == seen:
            return


def text_of(output):
    """The printable text of output, escape sequences left out."""
    return re.sub(rb"\033\[[0-9;?]*[ -/]*[@-~]|\033[()][0-9A-Za-z]|\033[=>78]", b"", output)


def kill_with(signal_number):
    return lambda terminal: os.kill(terminal.zop.pid, signal_number)


def break_key(terminal):
    os.write(terminal.master, b"\x03")  # the terminal's line discipline sends SIGINT


def size_request(honour, resize_after=None, end="missing editorial", expected_code=0, restored=False):
    """zop starts on a 60x20 terminal, which honours the request or not; the
    reader may resize it afterwards; the run ends by the missing editorial
    (a key ends the title, and there is no README.007) or by SIGTERM."""
    def row():
        terminal = Terminal(60, 20, editorial=False)
        try:
            assert terminal.read_until(request(80, 25)), "no window-size request for 80x25"
            if honour:
                set_size(terminal.master, 80, 25)
            else:
                assert terminal.read_until("Enlarge the terminal to 80×25 (now 60×20)".encode()), "no notice"
            terminal.read(0.5)
            if resize_after:
                set_size(terminal.master, *resize_after)
                terminal.read(0.5)
            if end == "SIGTERM":
                os.kill(terminal.zop.pid, signal.SIGTERM)
            else:
                os.write(terminal.master, b" ")
            code = terminal.wait_for_exit()
            assert code == expected_code, "exit code %s, expected %d" % (code, expected_code)
            wanted = [(80, 25), (60, 20)] if restored else [(80, 25)]
            assert requests_in(terminal.output) == wanted, \
                "size requests %s, expected %s" % (requests_in(terminal.output), wanted)
            if end != "SIGTERM":
                assert b"Invalid or Missing File README.007..." in terminal.output, "no missing-file report"
        finally:
            terminal.close()
    return row


def no_request_when_large_enough():
    terminal = Terminal(80, 25, editorial=False)
    try:
        terminal.read(0.5)
        os.write(terminal.master, b" ")
        code = terminal.wait_for_exit()
        assert code == 0, "exit code %s" % code
        assert requests_in(terminal.output) == [], "a window-size request to an 80x25 terminal"
    finally:
        terminal.close()


ROWS = [
    ("frozen link, SIGTERM", frozen_link(kill_with(signal.SIGTERM), 143)),
    ("frozen link, SIGHUP", frozen_link(kill_with(signal.SIGHUP), 129)),
    ("frozen link, SIGQUIT", frozen_link(kill_with(signal.SIGQUIT), 131)),
    ("frozen link, Ctrl+C", frozen_link(break_key, 255)),
    ("frozen link, Ctrl+Z", frozen_link_stop(lambda terminal: os.write(terminal.master, b"\x1a"))),
    ("frozen link, SIGTSTP", frozen_link_stop(lambda terminal: os.kill(terminal.pid, signal.SIGTSTP))),
    ("size request honoured, asked back", size_request(True, restored=True)),
    ("size request honoured, asked back on SIGTERM",
     size_request(True, end="SIGTERM", expected_code=143, restored=True)),
    ("size request ignored, nothing asked back", size_request(False)),
    ("size request honoured, then resized by the reader", size_request(True, resize_after=(100, 30))),
    ("no size request at 80x25", no_request_when_large_enough),
]


def main():
    if os.uname().machine not in WRITE_SYSCALL:
        print("FAIL: the write system call's number on %s is not known to this test" % os.uname().machine)
        return 1
    failed = 0
    for name, row in ROWS:
        started = time.monotonic()
        try:
            note = row() or ""
            print("PASS %-52s %6d ms  %s" % (name, (time.monotonic() - started) * 1000, note))
        except AssertionError as failure:
            print("FAIL %-52s %s" % (name, failure))
            failed += 1
    print("%d passed, %d failed" % (len(ROWS) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
