// --trace: the calls the module makes, in order, with messages by name, and none of
// the platform's own calls on its behalf.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "harness.h"

namespace {

using harness::Sandbox;

std::vector<std::string> Lines(const Sandbox& box, const std::string& name) {
  std::ifstream in(box.dir() / name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Each of the parts appears in a line of its own, in this order (other lines between).
void ExpectInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& parts) {
  std::size_t at = 0;
  for (const std::string& part : parts) {
    while (at < lines.size() && lines[at].find(part) == std::string::npos) ++at;
    ASSERT_LT(at, lines.size()) << "no line with \"" << part << "\" after the ones before";
    ++at;
  }
}

TEST(Trace, TheSaversLifeInOrder) {
  Sandbox box;
  auto r = box.Run("wait 400\nkey A\nwait 300\n", {"/s"}, {"--trace=trace.txt"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const auto lines = Lines(box, "trace.txt");
  ExpectInOrder(lines, {
                           "LoadString(1, 1007, 40) = 17",
                           "RegisterWindowMessage(\"ScreenSaver.DOZAR\") = ",
                           "SetWindowsHook(",
                           "RegisterClass(\"WindowsScreenSaverClass\")",
                           // Inside the window's creation: the timer, then the input method off.
                           "SetTimer(",
                           "WINNLSEnableIME(0, 0) = 1",
                           "CreateWindowEx(0x00000008, \"WindowsScreenSaverClass\"",
                           ", WM_TIMER, 200, ",
                           // The key: the close is posted while the key is handled;
                           // the window goes while WM_CLOSE is.
                           "PostMessage(",
                           "DispatchMessage(",
                           "KillTimer(",
                           "WINNLSEnableIME(0, 1) = 0",
                           "PostQuitMessage(0)",
                           "DefWindowProc(",
                           "UnhookWindowsHook(",
                       });
  // What the platform sends on its own (activation, the cursor's messages) is not the
  // module's call: the saver itself sends nothing.
  int created = 0;
  for (const std::string& line : lines) {
    EXPECT_EQ(line.find("SendMessage("), std::string::npos) << line;
    created += line.starts_with("CreateWindowEx(");
  }
  EXPECT_EQ(created, 1);
}

TEST(Trace, ControlAndRegisteredMessagesByName) {
  Sandbox box;
  auto r = box.Run("wait 300\nkey F1\nwait 300\nkey ENTER\nwait 300\nkey ESCAPE\nwait 300\n",
                   {"/c"}, {"--trace=trace.txt"});
  EXPECT_EQ(r.exitCode, 1) << r.err;
  ExpectInOrder(Lines(box, "trace.txt"), {
                                             ", 108, BM_SETCHECK, 0, 0)",
                                             "SetDlgItemText(",
                                             "CheckRadioButton(",
                                             // F1: the hook posts the help message.
                                             ", \"ScreenSaver.DOZAR\", 0, 0) = 1",
                                             "MessageBox(",
                                             ", WM_KEYDOWN",
                                             "EndDialog(",
                                             "DialogBox(1, #2003, 0, 1) = 0",
                                         });
}

TEST(Trace, AFileThatCannotBeWrittenStopsTheStart) {
  Sandbox box;
  auto r = box.Run("wait 10\n", {"/s"}, {"--trace=no/such/folder/trace.txt"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("cannot write the trace"), std::string::npos) << r.err;
}

}  // namespace
