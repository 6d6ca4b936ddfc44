/*
 * Joins the program to a backend: text goes into the screen model, keys wait in a ring buffer, and
 * a frame is drawn only when the model changed or a bell is due. StartConsole must come before
 * keys are read, since those calls use the backend directly. A break key only sets a flag, which
 * the next check turns into the program's end.
 */
#include "dos/console.h"

#include <cstring>

#include "dos/program_end.h"

volatile std::sig_atomic_t BreakRequested = 0;

namespace {

const ConsoleBackend* Backend = nullptr;

std::uint8_t Keys[KeyQueueCapacity];
std::size_t KeyHead = 0;  // next key to read
std::size_t KeyCount = 0;

void ClearKeyQueue() { KeyHead = KeyCount = 0; }

}  // namespace

void CheckBreak() {
  if (!BreakRequested) return;
  BreakRequested = 0;
  ClearKeyQueue();
  // Not through PutText, which could raise a pending I/O error and end with a code other than 255.
  WriteBytes(reinterpret_cast<const std::uint8_t*>("^C\r\n"), 4);
  SetLastMessage("^C");
  EndProgram(255);
}

void ServiceSignals() {
  CheckBreak();
  if (Backend == nullptr) return;
  Backend->PollInput();
  // Polling may itself have brought in a break key, so it is checked before drawing.
  CheckBreak();
  UpdateScreen();
}

void UpdateScreen() {
  if (Backend != nullptr && (Screen.Changed || Screen.BellsPending)) Backend->Render();
}

void StartConsole(const ConsoleBackend& backend) {
  Backend = &backend;
  BreakRequested = 0;
  ClearKeyQueue();
  ResetScreen();
}

std::size_t KeyQueueRoom() { return KeyQueueCapacity - KeyCount; }

void QueueKey(std::uint8_t code) {
  if (KeyCount == KeyQueueCapacity) return;
  // Wraps at the end: with the head at 510 and 3 keys queued, the next goes to slot 1.
  Keys[(KeyHead + KeyCount) % KeyQueueCapacity] = code;
  ++KeyCount;
}

bool QueueDosKey(DosKey key) {
  // Both codes or none: a lone 0 would turn the following key into a scan code.
  if (KeyQueueRoom() < (key.Extended ? 2u : 1u)) return false;
  if (key.Extended) QueueKey(0);
  QueueKey(key.Code);
  return true;
}

void PutText(const std::uint8_t* bytes, std::size_t count) {
  CheckBreak();
  CheckPendingIoError();
  WriteBytes(bytes, count);
}

void PutText(const char* text) {
  PutText(reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

void PutLine(const char* text) {
  PutText(text);
  PutText("\r\n");
}

bool KeyAvailable() {
  if (KeyCount == 0) Backend->PollInput();
  return KeyCount > 0;
}

std::uint8_t GetKey() {
  CheckBreak();
  // Keys typed ahead are answered without drawing the frames in between: the
  // screen is brought up to date only when the program is about to wait.
  while (KeyCount == 0) {
    UpdateScreen();
    Backend->WaitForInput();
    CheckBreak();
  }
  if (Backend->KeyRead) Backend->KeyRead();
  std::uint8_t key = Keys[KeyHead];
  KeyHead = (KeyHead + 1) % KeyQueueCapacity;
  --KeyCount;
  return key;
}

void PauseMs(int milliseconds) {
  UpdateScreen();
  if (milliseconds > 0) Backend->Pause(milliseconds);
}
