// The text console as the reader uses it: the screen model's operations plus
// writing, keys and pauses, served by a backend (the terminal, or the test
// console). Everything here runs on the program's one thread.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>

#include "dos/key_scan_codes.h"
#include "dos/screen_model.h"
#include "dos/text.h"

// What a backend does for the console. The model is the truth; a backend
// only shows it and feeds the key queue.
struct ConsoleBackend {
  void (*Render)();        // show the model as it is now
  void (*PollInput)();     // queue the keys that are ready, without waiting
  void (*WaitForInput)();  // block until a key is queued or the break key is pressed
  void (*Pause)(int milliseconds);  // wait; keys typed meanwhile stay queued
  void (*KeyRead)();  // told each time GetKey hands a key over (may be null)
};

// Console start-up: the screen model's start state, an empty key queue.
void StartConsole(const ConsoleBackend& backend);

// Set by the backend when the break key (Ctrl+C) is pressed; acted on at the
// next GetKey or write. Safe to set from a signal handler.
extern volatile std::sig_atomic_t BreakRequested;

// Acts on a pending break key: queued keys go, "^C" and a line end are
// written, and the program ends with exit code 255. GetKey and PutText call
// it, and so does every write to the printer, so that a long job stops at the
// end of the line being sent.
void CheckBreak();

// For work that can run long without a key read or a write (skipping a
// line of many gigabytes, waiting on a printer): acts on a pending break key
// as CheckBreak does, lets the backend serve what came in meanwhile,
// without waiting (a suspend, which stops the run here and goes on here, a
// resize, keys typed, which stay queued), and shows what was written since
// the last frame (nothing is drawn when nothing changed). Does nothing more
// before the console is started.
void ServiceSignals();

// The key queue: one byte per code, an extended key as 0 then its scan code.
constexpr std::size_t KeyQueueCapacity = 512;
std::size_t KeyQueueRoom();
void QueueKey(std::uint8_t code);
// The most codes one key puts in the queue.
constexpr std::size_t LongestKeyCodes = 2;
// Queues a key of the PC keyboard as the BIOS does, an extended key as 0 and
// its scan code: all its codes, or none (false) when the queue has no room.
bool QueueDosKey(DosKey key);

// Brings the display up to date with the model. Writes go to the model, and
// the console shows them whenever the program is about to wait, for a key or
// a pause, so that a page arrives as one frame; a routine about to wait on
// something else (a device, the opening of a file) calls this first.
// Typed-ahead keys are answered without drawing the frames between them.
// Does nothing before the console is started.
void UpdateScreen();

void PutText(const std::uint8_t* bytes, std::size_t count);
void PutText(const char* text);
template <std::size_t N>
void PutText(const Text<N>& text) { PutText(text.Chars, text.Length); }
void PutLine(const char* text);
template <std::size_t N>
void PutLine(const Text<N>& text) { PutText(text); PutText("\r\n"); }

bool KeyAvailable();
std::uint8_t GetKey();
void PauseMs(int milliseconds);
