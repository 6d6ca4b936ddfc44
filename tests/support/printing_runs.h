// Helpers for whole runs that print: keys typed slowly, the byte stream a job
// should give, and the bottom row's history (every text it showed and every
// pause, in order).
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "dos/printer_port.h"
#include "reader/reader_run.h"
#include "support/test_console.h"
#include "support/test_printer.h"

namespace printing {

constexpr std::uint8_t Ready = 0x90;
constexpr std::uint8_t NotReady = 0x08;

const std::string MidFilePrompt =
    "Press \"C\" to continue, \"E\" to Exit file or \"P\" to Print file...";
const std::string EndPrompt = "Press \"E\" to Exit file or \"P\" to Print file...";
const std::string ChoicePrompt =
    "Press \"S\" to Print Screen ,\"F\" to Print File or \"Q\" to Quit...";
const std::string NotReadyText = "Device Not Ready...";
const std::string SendingText = "Sending File to Printer... ";

inline std::string Padded(const std::string& text, std::size_t column = 1) {
  std::string row(80, ' ');
  row.replace(column - 1, text.size(), text);
  return row;
}

// The title page waits for a key by 6000 ms. A first key "x" ends it (a full
// first page ignores it, a short one drops it at its end); then the given
// keys follow 2.5 s apart (longer than the not-ready pause), each answering
// what is on screen by then. TypedAt(n) is when the n-th of them is typed.
constexpr std::int64_t TypedAt(int index) { return 7000 + 2500 * static_cast<std::int64_t>(index); }

inline std::vector<ScriptedKey> TypedSlowly(const std::string& keys) {
  std::vector<ScriptedKey> script = {{6000, 'x'}};
  for (std::size_t n = 0; n < keys.size(); ++n) {
    script.push_back({TypedAt(static_cast<int>(n)), static_cast<std::uint8_t>(keys[n])});
  }
  return script;
}

// What the printer receives for one job of these lines.
inline std::string PrintJob(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  return bytes + "\f\r\n";
}

inline std::vector<std::string> NumberedLineTexts(int first, int last) {
  std::vector<std::string> lines;
  for (int n = first; n <= last; ++n) lines.push_back("Line " + std::to_string(n));
  return lines;
}

// The bottom row each time the console shows a change of it, and "pause N"
// for each pause.
inline std::vector<std::string> BottomRowHistory;

inline void RecordBottomRow() {
  std::string row = RowText(Screen, 25);
  if (BottomRowHistory.empty() || BottomRowHistory.back() != row) BottomRowHistory.push_back(row);
  TestConsoleBackend.Render();
}

inline void RecordPause(int milliseconds) {
  BottomRowHistory.push_back("pause " + std::to_string(milliseconds));
  TestConsoleBackend.Pause(milliseconds);
}

inline int RunRecordingBottomRow(std::vector<ScriptedKey> keys,
                                 const PrinterPort& printer = TestPrinterPort) {
  static const ConsoleBackend recording = {RecordBottomRow, TestConsoleBackend.PollInput,
                                           TestConsoleBackend.WaitForInput, RecordPause,
                                           TestConsoleBackend.KeyRead};
  BottomRowHistory.clear();
  LoadScript(std::move(keys));
  return RunReader(recording, printer);
}

// True when history holds these entries back to back, in this order.
inline bool HoldsInOrder(const std::vector<std::string>& history,
                         const std::vector<std::string>& entries) {
  return std::search(history.begin(), history.end(), entries.begin(), entries.end()) !=
         history.end();
}

}  // namespace printing
