/*
 * Replaces the console with a scripted one that runs on a simulated clock. Pauses and waits move
 * the clock forward without real delay, and keys enter the program's queue once their time has
 * come. Each run's screens, pauses and bells collect in the one TestConsole record, which
 * LoadScript clears and so must be called before a run.
 */
#include "support/test_console.h"

#include "dos/program_end.h"

TestConsoleRecord TestConsole;

namespace {

// A run that still pauses this long after its last scripted key is stuck
// (a screen that waits for a key while it animates).
constexpr std::int64_t IdleLimitMs = 60 * 1000;

void Render() {
  // Moves the pending bells into the total; clearing them keeps the next render from counting them
  // twice.
  TestConsole.Bells += Screen.BellsPending;
  Screen.BellsPending = 0;
  Screen.Changed = false;
}

// Queues every key whose time has come.
void Deliver() {
  // Keys must be in order of time, as the first one not yet due stops the loop. A full queue
  // leaves the rest for a later call.
  while (TestConsole.NextKey < TestConsole.Script.size() &&
         TestConsole.Script[TestConsole.NextKey].AtMs <= TestConsole.NowMs &&
         KeyQueueRoom() > 0) {
    const ScriptedKey& key = TestConsole.Script[TestConsole.NextKey++];
    if (key.Break) {
      BreakRequested = 1;
    } else {
      QueueKey(key.Code);
    }
  }
}

void PollInput() { Deliver(); }

void WaitForInput() {
  if (TestConsole.NextKey >= TestConsole.Script.size()) {
    TestConsole.ScriptRanOut = true;
    // The code below relies on this not returning, since it would index past the script.
    EndProgram(ScriptExhaustedExitCode);
  }
  std::int64_t at = TestConsole.Script[TestConsole.NextKey].AtMs;
  // Jumps straight to the next key's time, but never back when that has already passed.
  if (at > TestConsole.NowMs) TestConsole.NowMs = at;
  Deliver();
}

void KeyRead() { TestConsole.KeyReads.push_back({TestConsole.NowMs, Screen}); }

void Pause(int milliseconds) {
  TestConsole.Pauses.push_back(milliseconds);
  // The screen is kept with the time at which the pause begins, before the clock moves.
  TestConsole.PauseScreens.push_back({TestConsole.NowMs, Screen});
  TestConsole.NowMs += milliseconds;
  std::int64_t lastKeyAt = TestConsole.Script.empty() ? 0 : TestConsole.Script.back().AtMs;
  if (TestConsole.NextKey >= TestConsole.Script.size() &&
      TestConsole.NowMs > lastKeyAt + IdleLimitMs) {
    TestConsole.ScriptRanOut = true;
    EndProgram(ScriptExhaustedExitCode);
  }
  Deliver();
}

}  // namespace

const ConsoleBackend TestConsoleBackend = {Render, PollInput, WaitForInput, Pause, KeyRead};

void LoadScript(std::vector<ScriptedKey> keys) {
  TestConsole = TestConsoleRecord{};
  TestConsole.Script = std::move(keys);
}

std::vector<ScriptedKey> KeysAt(std::int64_t atMs, const std::string& bytes) {
  std::vector<ScriptedKey> keys;
  for (char c : bytes) keys.push_back({atMs, static_cast<std::uint8_t>(c)});
  return keys;
}

std::uint8_t CharAt(const ScreenModel& model, int column, int row) {
  return model.Page[CellOffset(column, row)];
}

std::uint8_t AttributeAt(const ScreenModel& model, int column, int row) {
  return model.Page[CellOffset(column, row) + 1];
}

std::string RowText(const ScreenModel& model, int row) {
  std::string text;
  for (int column = 1; column <= ScreenColumns; ++column) {
    text += static_cast<char>(CharAt(model, column, row));
  }
  return text;
}
