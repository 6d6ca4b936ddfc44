// Print commands whose job does not reach the printer whole: a command that
// does not take its input is a write fault every time, and a job that the run
// cuts short ends the command before it could see the end of its input.
#include <gtest/gtest.h>

#include <csignal>
#include <dirent.h>
#include <fstream>
#include <sstream>
#include <cstdlib>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "dos/console.h"
#include "dos/program_end.h"
#include "support/printing_runs.h"
#include "support/test_support.h"
#include "terminal/printer/printer_command.h"
#include "terminal/printer/printer_device.h"

namespace {

using namespace printing;

class PrintCommand : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("ZOP_PRINTER"); }
  void Choose(const std::string& command) { setenv("ZOP_PRINTER", ("|" + command).c_str(), 1); }
  bool Exists(const std::string& name) { return access(directory.Path(name).c_str(), F_OK) == 0; }
  IssueDirectory directory;
};

// Whatever the timing, in every one of many runs.
TEST_F(PrintCommand, UnreadInputIsAWriteFaultEveryTime) {
  directory.Write("README.007", "one\r\ntwo\r\n");
  for (const char* command : {"true", ":", "exec 0<&-; sleep 0.2"}) {
    Choose(command);
    for (int run = 0; run < 10; ++run) {
      EXPECT_EQ(RunWithKeys(TypedSlowly("PSE*"), TerminalPrinterPort), DeviceWriteFault)
          << command << " run " << run;
      EXPECT_STREQ(LastMessage(), "Runtime error 160: device write fault.") << command;
    }
  }
  for (const char* job : {"PSE*", "PFE*"}) {
    Choose("cat >/dev/null");
    EXPECT_EQ(RunWithKeys(TypedSlowly(job), TerminalPrinterPort), 0)
        << "a command that takes the job: " << job;
  }
}

// True while the group's leader or a process of its group runs; a dead one that its new parent has
// not collected yet does not count.
bool GroupLives(pid_t group) {
  DIR* processes = opendir("/proc");
  bool lives = false;
  while (dirent* entry = readdir(processes)) {
    std::ifstream stat(std::string("/proc/") + entry->d_name + "/stat");
    std::string line;
    if (!std::getline(stat, line) || line.rfind(')') == std::string::npos) continue;
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    char state = 0;
    pid_t parent = 0, processGroup = 0;
    fields >> state >> parent >> processGroup;
    bool member = processGroup == group || std::atoi(entry->d_name) == group;
    if (member && state != 'Z') lives = true;
  }
  closedir(processes);
  return lives;
}

// The command's process group, as it wrote it down ("" until it has).
std::string GroupFile;

// Presses the break key while the program waits for the command to take its
// job, once the command has started.
void BreakOnceTheCommandRuns() {
  if (!ReadWholeFile(GroupFile).empty()) BreakRequested = 1;
  TestConsoleBackend.PollInput();
}

int RunBreakingDuringJob(std::vector<ScriptedKey> keys) {
  static const ConsoleBackend breaking = {TestConsoleBackend.Render, BreakOnceTheCommandRuns,
                                          TestConsoleBackend.WaitForInput, TestConsoleBackend.Pause,
                                          TestConsoleBackend.KeyRead};
  LoadScript(std::move(keys));
  return RunReader(breaking, TerminalPrinterPort);
}

// The command notes its process group, then takes its time before it copies
// its input and, at the end of its input, leaves a mark. One of them does
// not end on SIGTERM.
TEST_F(PrintCommand, CutJobEndsCommandGroupBeforeInputEnds) {
  directory.Write("README.007", NumberedLines(30));
  GroupFile = directory.Path("group");
  const std::string copy = "sleep 0.3; cat >/dev/null; touch '" + directory.Path("end-of-input") + "'";
  for (const std::string& command : {"echo $$ >'" + GroupFile + "'; " + copy,
                                     "echo $$ >'" + GroupFile + "'; trap '' TERM; " + copy}) {
    for (const char* job : {"PS", "PF"}) {
      unlink(GroupFile.c_str());
      Choose(command);
      EXPECT_EQ(RunBreakingDuringJob(TypedSlowly(job)), 255) << command << " " << job;
      EXPECT_STREQ(LastMessage(), "^C");
      EXPECT_EQ(JobGroupToEnd, 0);
      // Ended or not, the group is gone before long: an uncut command sees
      // the end of its input once its sleep is over, and marks it. Only once
      // the group is gone does the missing mark show that it was cut.
      pid_t leader = std::stoi("0" + ReadWholeFile(GroupFile));
      ASSERT_GT(leader, 0) << "the command noted no process group";
      for (int moment = 0; moment < 6000 && GroupLives(leader); ++moment) usleep(10'000);
      ASSERT_FALSE(GroupLives(leader)) << "the group lives on a minute later: " << command << " " << job;
      EXPECT_FALSE(Exists("end-of-input")) << command << " " << job;
    }
  }
}

}  // namespace
