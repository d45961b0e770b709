// ResetForNextRun: a run of the module in the same process starts where the first one
// started, whatever the last one left.
#include <fstream>
#include <iterator>
#include <string>

#include "module_platform.h"
#include "platform/api.h"
#include "platform/driver/driver.h"

namespace {

LRESULT CALLBACK Plain(HWND h, UINT m, WPARAM w, LPARAM l) { return DefWindowProc(h, m, w, l); }

HWND MakeWindow(HINSTANCE instance) {
  WNDCLASS wc{};
  wc.lpfnWndProc = Plain;
  wc.hInstance = instance;
  wc.lpszClassName = "ResetTest";
  RegisterClass(&wc);
  return CreateWindowEx(0, "ResetTest", "", WS_POPUP | WS_VISIBLE, 10, 10, 50, 40, 0, 0, instance, nullptr);
}

class ResetForNextRun : public HeadlessTest {};

TEST_F(ResetForNextRun, TheNextRunStartsAsTheFirst) {
  StartPlatform();
  const platform::LiveCounts counts = platform::GetLiveCounts();
  const DWORD clock = timeGetTime();
  POINT cursor{};
  GetCursorPos(&cursor);

  // A run that leaves everything behind.
  const HWND first = MakeWindow(instance_);
  ASSERT_NE(first, 0);
  SetTimer(first, 1, 100, nullptr);
  SetCapture(first);
  ASSERT_NE(CreateSolidBrush(RGB(1, 2, 3)), 0);
  ASSERT_NE(LocalAlloc(LMEM_FIXED, 16), 0);
  PostMessage(first, WM_USER, 0, 0);
  ASSERT_TRUE(WritePrivateProfileString("Run", "Key", "written", "control.ini"));
  SetCursorPos(5, 7);
  SetLastError(5);
  platform::driver::CurrentOrNull()->waitUntil(clock + 5000);
  platform::fault::Arm("CreateWindowEx", -1);
  ASSERT_NE(timeGetTime(), clock);

  platform::ResetForNextRun();

  EXPECT_EQ(timeGetTime(), clock);
  POINT now{};
  GetCursorPos(&now);
  EXPECT_EQ(now.x, cursor.x);
  EXPECT_EQ(now.y, cursor.y);
  EXPECT_EQ(GetLastError(), 0u);
  EXPECT_EQ(GetCapture(), 0);
  const platform::LiveCounts after = platform::GetLiveCounts();
  EXPECT_EQ(after.windows, counts.windows);
  EXPECT_EQ(after.brushes, counts.brushes);
  EXPECT_EQ(after.localBlocks, counts.localBlocks);
  MSG msg;
  EXPECT_FALSE(PeekMessage(&msg, 0, 0, 0, PM_REMOVE));
  // The run's writes reached the file, as at the end of a program.
  std::ifstream in(folder_ / "control.ini", std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  EXPECT_NE(text.find("Key=written"), std::string::npos) << text;
  // Faults disarmed, classes and handles as new: the same window comes back.
  EXPECT_EQ(MakeWindow(instance_), first);
}

}  // namespace
