// zop in a web page: the reader's run on the page's console, started again
// each time the reader asks for it, on the sample issue built in or on the
// reader's own copy.
#include <unistd.h>

#include <emscripten.h>

#include "dos/console.h"
#include "dos/issue_files.h"
#include "dos/program_end.h"
#include "reader/reader_run.h"
#include "web/web_backend.h"
#include "web/web_issue_files.h"
#include "web/web_printer.h"

namespace {

// Copies the folder of the issue to read into folder (size bytes).
EM_JS(void, zop_issue_folder, (char* folder, int size), {
  stringToUTF8(Module.zopPage.issueFolder(), folder, size);
});
EM_JS(void, zop_run_started, (), { Module.zopPage.runStarted(); });
EM_JS(void, zop_run_ended, (int exitCode, const char* message), {
  Module.zopPage.runEnded(exitCode, UTF8ToString(message));
});
// Suspend until the reader asks for a fresh start.
EM_JS(void, zop_wait_for_fresh_start, (), {
  Asyncify.handleSleep(function(wakeUp) { Module.zopPage.waitForFreshStart(wakeUp); });
});

}  // namespace

int main() {
  InstallIssueFiles(WebIssueFiles);
  for (;;) {
    char folder[64];
    zop_issue_folder(folder, sizeof folder);
    if (chdir(folder) != 0) return 1;
    zop_run_started();
    int exitCode = RunReader(WebBackend, WebPrinterPort);
    UpdateScreen();  // the last screen, as the run left it
    if (!WebFreshStartAsked()) {
      zop_run_ended(exitCode, LastMessage());
      zop_wait_for_fresh_start();
    }
  }
}
