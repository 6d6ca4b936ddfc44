// Giving the terminal back, on every way out: the bytes that restore its
// screen, the window size asked back where the program changed it, and the
// shell's modes. Nothing here waits for a terminal that has stopped reading:
// what it does not take in time is dropped. Async-signal-safe, so that the
// ending signals use it too.
#pragma once

#include <termios.h>

#include <cstddef>

// Room for the bytes that give the screen back: four capabilities (sgr0, op,
// cnorm, rmcup), each as long as the largest terminfo entry ncurses reads
// (32768 bytes, its whole string table), so that no terminal's are cut.
constexpr std::size_t LeavingBytesRoom = 4 * 32768;

// What leaving restores: the shell's modes, standard output's file status
// flags as they are now, and the bytes that give the screen back (attributes
// off, the cursor shown, the main screen), at most LeavingBytesRoom of
// them. Until this is called leaving restores nothing. Forgets an earlier
// run's size restore and dropped writes.
void PrepareLeaving(const termios& shellModes, const char* bytes, std::size_t count);

// The program's window-size request was honoured: on leaving while the
// terminal still has the size asked for (columns x rows), these bytes ask
// for the original size back.
void PrepareSizeRestore(int columnCount, int rowCount, const char* bytes, std::size_t count);

// How long a terminal that takes nothing is waited for, once per way out.
constexpr int LeavingStallMs = 300;

// Bytes to standard output without blocking. When the terminal takes
// nothing for LeavingStallMs the rest is dropped, and every later write
// while leaving tries once without waiting. True when every byte went.
bool WriteWhileLeaving(const char* bytes, std::size_t count);

// Writes the restore bytes (with the size's, when restoreSize and due) and
// sets the shell's modes again, without waiting for the terminal to read
// what is queued.
void GiveBackTerminal(bool restoreSize);

// True once a write while leaving was dropped: the terminal stopped reading.
bool LeavingDroppedOutput();

// From now on a write to standard output that would block fails instead
// (the break key: the run is ending, whatever the terminal does). Leaving
// puts the flags back.
void StopBlockingOutput();

// Forgets a dropped write: the terminal is taken again after a stop.
void ForgetDroppedOutput();
