// A console backend for tests: scripted keys that arrive on a virtual clock,
// pauses that advance the clock instead of waiting, and a snapshot of the
// whole screen model each time the program reads a key or pauses.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dos/console.h"

struct ScriptedKey {
  std::int64_t AtMs;  // virtual time at which the key is typed
  std::uint8_t Code;
  bool Break = false;  // the break key instead of a code
};

struct ScreenSnapshot {
  std::int64_t AtMs;
  ScreenModel Model;
};

struct TestConsoleRecord {
  std::vector<ScriptedKey> Script;
  std::size_t NextKey = 0;
  std::int64_t NowMs = 0;
  std::vector<ScreenSnapshot> KeyReads;  // the screen at every GetKey
  std::vector<std::int64_t> Pauses;      // every PauseMs length, in order
  std::vector<ScreenSnapshot> PauseScreens;  // the screen as each pause begins
  unsigned Bells = 0;
  bool ScriptRanOut = false;  // the program waited for a key after the last one
};

extern TestConsoleRecord TestConsole;
extern const ConsoleBackend TestConsoleBackend;

// Ends a run that waits for a key the script does not have; RunReader's
// exit code is then ScriptExhaustedExitCode.
constexpr int ScriptExhaustedExitCode = -1;

// A fresh script: the keys, each typed at its time (keys typed at time 0 are
// waiting from the start).
void LoadScript(std::vector<ScriptedKey> keys);
// Keys all typed at time 0, one byte each.
std::vector<ScriptedKey> KeysAt(std::int64_t atMs, const std::string& bytes);

// A cell of the model, both 1-based: its character and its attribute.
std::uint8_t CharAt(const ScreenModel& model, int column, int row);
std::uint8_t AttributeAt(const ScreenModel& model, int column, int row);
// The characters of one row, columns 1-80, as a string of bytes.
std::string RowText(const ScreenModel& model, int row);
