/*
 * Moves one size request through the states None, Due, Sent and Answered, and works out whether
 * the original size is to be asked back. StartSizeRequest sets the sizes, TakeSizeRequest hands
 * out the bytes once and notes the time, and SizeSeen judges the first change against both.
 */
#include "terminal/window_size.h"

#include <cstdio>

#include "dos/screen_model.h"

namespace {

enum class RequestState { None, Due, Sent, Answered };

RequestState State = RequestState::None;
int OriginalColumns = 0;
int OriginalRows = 0;
int AskedColumns = 0;
int AskedRows = 0;
long long SentMs = 0;

bool SpeaksAnsi(const TerminalDescription& terminal) {
  return terminal.MoveTo != nullptr && terminal.MoveTo[0] == '\033' && terminal.MoveTo[1] == '[';
}

// The request for a text area of columns x rows.
std::size_t SizeRequestBytes(char* bytes, std::size_t capacity, int columnCount, int rowCount) {
  int length = std::snprintf(bytes, capacity, "\033[8;%d;%dt", rowCount, columnCount);
  // snprintf returns the length the whole text needs, so a result of capacity or more means a cut
  // sequence, which is dropped.
  return length > 0 && static_cast<std::size_t>(length) < capacity ? static_cast<std::size_t>(length) : 0;
}

}  // namespace

void StartSizeRequest(const TerminalDescription& terminal, int columnCount, int rowCount) {
  State = RequestState::None;
  if ((columnCount >= ScreenColumns && rowCount >= ScreenRows) || !SpeaksAnsi(terminal)) return;
  OriginalColumns = columnCount;
  OriginalRows = rowCount;
  // The larger value of either side: 100x20 asks for 100x25.
  AskedColumns = columnCount > ScreenColumns ? columnCount : ScreenColumns;
  AskedRows = rowCount > ScreenRows ? rowCount : ScreenRows;
  State = RequestState::Due;
}

std::size_t TakeSizeRequest(char* bytes, std::size_t capacity, long long nowMs) {
  if (State != RequestState::Due) return 0;
  State = RequestState::Sent;
  SentMs = nowMs;
  return SizeRequestBytes(bytes, capacity, AskedColumns, AskedRows);
}

SizeRestore SizeSeen(int columnCount, int rowCount, long long nowMs) {
  SizeRestore restore = {false, AskedColumns, AskedRows, {}, 0};
  // A report of the unchanged size leaves the request open.
  if (State != RequestState::Sent || (columnCount == OriginalColumns && rowCount == OriginalRows)) return restore;
  // Spent before the checks, so a later match cannot count.
  State = RequestState::Answered;
  if (columnCount != AskedColumns || rowCount != AskedRows || nowMs - SentMs > SizeAnswerMs) return restore;
  restore.Count = SizeRequestBytes(restore.Bytes, sizeof restore.Bytes, OriginalColumns, OriginalRows);
  restore.Due = restore.Count > 0;
  return restore;
}
