#include "web/web_backend.h"

#include <emscripten.h>

#include "dos/pause_clock.h"
#include "dos/program_end.h"
#include "dos/screen_model.h"
#include "reader/article_pager.h"
#include "web/web_keys.h"

namespace {

// The page's side: its calls (Module.zopPage, page/page.js) hold the canvas,
// the key presses not yet taken and the timers; they take plain values.
EM_JS(void, zop_paint, (const std::uint8_t* page, int pageBytes, int column, int row, int cursorShown,
                        int bells), {
  Module.zopPage.paint(HEAPU8.subarray(page, page + pageBytes), column, row, cursorShown !== 0, bells);
});
// The next key press into name (UTF-8, size bytes), returning its modifier
// bits, or -1 when no key press is waiting.
EM_JS(int, zop_next_key_press, (char* name, int size), {
  var press = Module.zopPage.nextKeyPress();
  if (!press) return -1;
  stringToUTF8(press.key, name, size);
  return press.modifiers;
});
// Where the reader is as the run waits for a key: the file in the pager
// (none at the title or the menu) and its page, for the page's address.
EM_JS(void, zop_waiting_at, (const char* file, int fileBytes, int page), {
  Module.zopPage.waitingAt(UTF8ToString(file, fileBytes), page);
});
// Suspend until a key press or a fresh start is waiting.
EM_JS(void, zop_wait_for_key_press, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.zopPage.waitForKeyPress(wakeUp); });
});
// Suspend for the milliseconds given, or until a fresh start is asked for.
EM_JS(void, zop_sleep, (double milliseconds), {
  Asyncify.handleSleep(function(wakeUp) { Module.zopPage.sleep(milliseconds, wakeUp); });
});
EM_JS(int, zop_fresh_start_asked, (), { return Module.zopPage.freshStartAsked() ? 1 : 0; });

// The longest name the browser gives a key ("AudioVolumeDown" and the like);
// longer ones name no key of the PC.
constexpr int KeyNameBytes = 32;

void RenderOnPage() {
  zop_paint(Screen.Page, static_cast<int>(sizeof Screen.Page), Screen.CursorColumn, Screen.CursorRow, Screen.CursorVisible ? 1 : 0,
            static_cast<int>(Screen.BellsPending));
  Screen.Changed = false;
  Screen.BellsPending = 0;
}

// Takes key presses from the page while the key queue has room; the rest
// wait on the page.
void TakeKeyPresses() {
  char name[KeyNameBytes];
  while (KeyQueueRoom() >= LongestKeyCodes) {
    int modifiers = zop_next_key_press(name, sizeof name);
    if (modifiers < 0) return;
    WebKey key = TranslateWebKey(name, static_cast<unsigned>(modifiers));
    if (key.Break) BreakRequested = 1;
    if (key.Key.Code != 0) QueueDosKey(key.Key);
  }
}

// A fresh start ends the run where it waits, without a report: the page
// starts the next run at once.
void EndRunForFreshStart() {
  if (WebFreshStartAsked()) EndProgram(0);
}

long long NowUs() { return static_cast<long long>(emscripten_get_now() * 1000); }

bool KeyQueued() { return KeyQueueRoom() < KeyQueueCapacity; }

void WaitForKeyPress() {
  for (;;) {
    TakeKeyPresses();
    if (KeyQueued() || BreakRequested) return;
    ReadingPlace place = CurrentReadingPlace();
    zop_waiting_at(reinterpret_cast<const char*>(place.File), static_cast<int>(place.FileLength), place.Page);
    zop_wait_for_key_press();
    EndRunForFreshStart();
  }
}

void PauseOnPage(int milliseconds) {
  double deadlineMs = PauseDeadlineUs(NowUs(), milliseconds) / 1000.0;
  double leftMs = deadlineMs - emscripten_get_now();
  if (leftMs > 0) zop_sleep(leftMs);
  EndRunForFreshStart();
  TakeKeyPresses();
}

}  // namespace

bool WebFreshStartAsked() { return zop_fresh_start_asked() != 0; }

void YieldToPage() {
  UpdateScreen();
  zop_sleep(0);
  EndRunForFreshStart();
  TakeKeyPresses();
}

const ConsoleBackend WebBackend = {
    RenderOnPage, TakeKeyPresses, WaitForKeyPress, PauseOnPage, nullptr,
};
