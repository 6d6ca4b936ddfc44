// The terminal's input loop: raw bytes from standard input, decoded into DOS
// key codes, and the signals that came in, served while the program waits.
// Waiting never spins: it blocks in poll until input, a signal or a deadline.
#pragma once

// Forgets any bytes kept from an earlier run, and reads the Esc delay
// (terminal/escape_delay.h) from ESCDELAY.
void ResetTerminalInput();

// Queues the keys that are ready, without waiting.
void PollTerminalInput();

// Blocks until a key is queued or the break key is pressed.
void WaitForTerminalInput();

// Waits this many milliseconds of real time; keys typed meanwhile are queued.
void PauseOnTerminal(int milliseconds);
