// Presenting only what changed: after every kind of drawing call and window change, a
// display that takes from each frame only its damaged rectangles shows exactly the
// screen composed afresh. So the damage covers every changed pixel, and the pixels
// handed over (composed, or read straight from the saver's surface) are right.
#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "gdi_fixture.h"
#include "platform/driver/driver.h"
#include "platform/gdi/damage.h"
#include "platform/gdi/window_surface.h"

namespace {

// A display that keeps what it was shown and updates only the damaged rectangles. It
// may lend its buffer (rows wider than the screen), which frames then come drawn in.
struct Shown {
  // Holds stride times height pixels. What a frame's damage leaves out keeps its old value here,
  // so a change the damage missed shows up as a difference from the screen composed afresh.
  std::vector<std::uint32_t> pixels;
  // The stride counts pixels, not bytes, and is wider than the picture.
  int width = 0, height = 0, stride = 0;
  int frames = 0;
  // Kept for its address alone: the tests compare it with a surface's row or with the lent buffer
  // to tell where a frame's pixels lay.
  const std::uint32_t* last = nullptr;  // the last frame's pixels
  // The first is the test's setting. The second is the state of the loan, set by Lend and cleared
  // by the driver's returnOutput.
  bool lends = false, lent = false;
  int loans = 0;
  std::uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * stride + x]; }
} shown;

// A call with the same size leaves the pixels alone, since they stand for what earlier frames
// showed. A new size starts again with a filler value, so a pixel no frame has delivered is seen
// as wrong.
void Size(int w, int h) {
  if (shown.width == w && shown.height == h) return;
  shown.width = w;
  shown.height = h;
  // Five spare pixels a row expose a mix-up of width and stride: at width 64 the pixel (0, 1) lies
  // at index 69, not 64.
  shown.stride = w + 5;
  shown.pixels.assign(static_cast<std::size_t>(shown.stride) * h, 0xDEADBEEFu);
}

// The driver's lendOutput hook. It refuses while a loan is out, so there is one borrower at a
// time. Size comes before the pointer is taken, because a change of size may move the storage.
bool Lend(platform::driver::OutputBuffer& b) {
  if (!shown.lends || shown.lent) return false;
  Size(platform::gdi::ScreenWidth(), platform::gdi::ScreenHeight());
  b = {shown.pixels.data(), shown.width, shown.height, shown.stride};
  shown.lent = true;
  ++shown.loans;
  return true;
}

// Receives each presented frame in one of two ways: drawn in the lent buffer, where the pixels are
// already in place, or from elsewhere, where the damaged rectangles are copied. A failed ASSERT
// returns from this function alone; the test runs on but counts as failed.
void TakeFrame(const platform::driver::Frame& f) {
  ++shown.frames;
  shown.last = f.pixels;
  if (f.pixels == shown.pixels.data()) {
    // Drawn in the lent buffer: nothing to copy.
    ASSERT_TRUE(shown.lent);
    ASSERT_EQ(f.stride, shown.stride);
    ASSERT_EQ(f.width, shown.width);
    return;
  }
  // Copying now would write into the buffer that the borrower is still drawing in.
  ASSERT_FALSE(shown.lent) << "a frame from elsewhere while the buffer is lent";
  Size(f.width, f.height);
  // A stride of 0 stands for rows packed without a gap.
  const int stride = f.stride ? f.stride : f.width;
  std::vector<platform::driver::Rect> rects(f.damage.begin(), f.damage.end());
  // A frame without rectangles counts as changed all over.
  if (rects.empty()) rects.push_back({0, 0, f.width, f.height});
  for (std::size_t i = 0; i < rects.size(); ++i) {
    const auto& r = rects[i];
    // Empty rectangles and those reaching past the frame are refused before the copy below, which
    // has no bounds check of its own.
    ASSERT_TRUE(r.x >= 0 && r.y >= 0 && r.w > 0 && r.h > 0 && r.x + r.w <= f.width && r.y + r.h <= f.height);
    for (std::size_t j = 0; j < i; ++j) {
      const auto& o = rects[j];
      // Edges are half-open, so rectangles may touch: one over columns 0 to 2 and one starting at
      // column 3 pass, since 3 < 0 + 3 is false.
      ASSERT_FALSE(r.x < o.x + o.w && o.x < r.x + r.w && r.y < o.y + o.h && o.y < r.y + r.h) << "overlap";
    }
    // Source and destination rows are found through their own strides, which may differ. Nothing
    // outside the rectangle is touched.
    for (int y = r.y; y < r.y + r.h; ++y)
      std::memcpy(shown.pixels.data() + static_cast<std::size_t>(y) * shown.stride + r.x,
                  f.pixels + static_cast<std::size_t>(y) * stride + r.x, 4 * static_cast<std::size_t>(r.w));
  }
}

// Small enough to compare every pixel after each step. Both divide by 8, so the saver's 8 x 8
// cells fill the screen exactly, 8 across and 6 down.
constexpr int kW = 64, kH = 48;

// Palette display or not; a display that lends its buffer or not.
class DamageTest : public GdiTest, public ::testing::WithParamInterface<std::tuple<bool, bool>> {
 public:
  static bool Palette() { return std::get<0>(GetParam()); }
  void SetUp() override {
    // GdiTest's SetUp is not called from here, so the display and the window side are both started
    // by hand, with the display type taken from the test parameter.
    platform::gdi::InitDisplay(kW, kH, Palette());
    platform::user::InitUser();
    WNDCLASS wc{};
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "GdiDamageTest";
    RegisterClass(&wc);
    driver_ = StandInDriver(TakeFrame);
    driver_.lendOutput = Lend;
    driver_.returnOutput = [] { shown.lent = false; };
    platform::driver::SetCurrent(&driver_);
    // One global serves every test, so counters, pixels and loan state are cleared first. The
    // lending flag has to follow, as the reset turns it off.
    shown = Shown{};
    shown.lends = std::get<1>(GetParam());
  }
  void TearDown() override {
    // Comes first because driver_ lives in this fixture and its address must not stay registered
    // after it.
    platform::driver::SetCurrent(nullptr);
    GdiTest::TearDown();
  }
  HWND Popup(int x, int y, int w, int h, DWORD style = WS_POPUP | WS_VISIBLE) {
    return CreateWindowEx(0, "GdiDamageTest", "", style, x, y, w, h, 0, 0, 0, nullptr);
  }
  static void Fill(HDC dc, int l, int t, int r, int b, COLORREF c) {
    HBRUSH brush = CreateSolidBrush(c);
    // The casts are needed because braces do not accept a narrowing from int.
    RECT rc{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t), static_cast<std::int16_t>(r),
            static_cast<std::int16_t>(b)};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  }
  // Coordinates count from the window's own corner and may reach past it; several cases pass
  // negative or oversized ones to exercise the clipping.
  static void FillWindow(HWND w, int l, int t, int r, int b, COLORREF c) {
    HDC dc = GetDC(w);
    Fill(dc, l, t, r, b, c);
    ReleaseDC(w, dc);
  }
  // Presents, then checks that the display shows the screen composed afresh.
  void ExpectShownIsComposed(const std::string& what) {
    // Presenting goes through the driver to TakeFrame and uses up the pending damage;
    // ComposeScreen then builds the reference picture on its own. The first differing pixel ends
    // this check, but the calling test continues.
    platform::gdi::PresentIfDirty();
    std::vector<std::uint32_t> full;
    int w = 0, h = 0;
    platform::gdi::ComposeScreen(full, w, h);
    // The sizes must agree before the pixels are read, because at() does not check its range.
    ASSERT_EQ(shown.width, w) << what;
    ASSERT_EQ(shown.height, h) << what;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(shown.at(x, y), full[static_cast<std::size_t>(y) * w + x]) << what << ": pixel " << x << "," << y;
  }
  std::vector<std::vector<std::uint32_t>> SaverScenario();
  platform::driver::Driver driver_{};
};

// A scene of three windows (one with a child) and an off-screen picture, every window
// painted in colours of its own.
struct Scene {
  // The windows are not destroyed by FreeScene; the test calls ResetUser after each scene. The
  // hidden one is created without WS_VISIBLE.
  HWND back = 0, front = 0, child = 0, hidden = 0;
  HDC mem = 0;
  HBITMAP bitmap = 0;
  // What was selected in the memory DC before the bitmap, to be put back before the bitmap is
  // deleted.
  HGDIOBJ old = 0;
};

using Action = std::function<void(Scene&)>;

// The action runs between two comparisons, so the second one judges the damage of that action
// alone.
struct Case {
  const char* name;
  Action act;
};

// Makes an 8-bit picture with a full colour table. The info pointer leads into static storage that
// the next call rewrites, so use it before calling again; the pixel bytes are returned by value
// and have no such limit.
std::vector<std::uint8_t> Dib8(int w, int h, BITMAPINFO*& info) {
  static std::vector<std::uint8_t> storage;
  SetDibHeader(storage, w, h, 8);
  // Table entries are four bytes in the order blue, green, red, spare. Entry 100 gets blue 100,
  // green 155 and red 188, which is 700 modulo 256.
  for (int i = 0; i < 256; ++i) {
    storage[sizeof(BITMAPINFOHEADER) + 4 * i] = static_cast<std::uint8_t>(i);
    storage[sizeof(BITMAPINFOHEADER) + 4 * i + 1] = static_cast<std::uint8_t>(255 - i);
    storage[sizeof(BITMAPINFOHEADER) + 4 * i + 2] = static_cast<std::uint8_t>(i * 7);
  }
  info = reinterpret_cast<BITMAPINFO*>(storage.data());
  // DIB rows are padded to a multiple of four bytes: a width of 10 takes 12 bytes, so 10 x 8 needs
  // 96.
  std::vector<std::uint8_t> bits(static_cast<std::size_t>((w + 3) & ~3) * h);
  // As 13 is odd, any 256 bytes in a row all differ, so a picture drawn a pixel off does not match
  // by chance.
  for (std::size_t i = 0; i < bits.size(); ++i) bits[i] = static_cast<std::uint8_t>(i * 13);
  return bits;
}

// Built once and shared by all four parameter sets. Each action gets a new scene, so it may move
// or destroy windows without harm to the next case.
const std::vector<Case>& Cases() {
  static const std::vector<Case> cases = {
      {"FillRect", [](Scene& s) { DamageTest::FillWindow(s.back, 3, 3, 9, 7, RGB(10, 200, 30)); }},
      {"FillRect over the whole window",
       [](Scene& s) { DamageTest::FillWindow(s.front, -5, -5, 100, 100, RGB(90, 0, 90)); }},
      {"FrameRect and Rectangle",
       [](Scene& s) {
         HDC dc = GetDC(s.back);
         RECT r{2, 2, 20, 12};
         FrameRect(dc, &r, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
         Rectangle(dc, 22, 4, 30, 9);
         ReleaseDC(s.back, dc);
       }},
      {"PatBlt",
       [](Scene& s) {
         HDC dc = GetDC(s.front);
         // The inversion depends on the pixels already there, so the result also shows whether
         // earlier drawing is intact.
         PatBlt(dc, 1, 1, 7, 5, DSTINVERT);
         PatBlt(dc, 9, 2, 4, 4, BLACKNESS);
         ReleaseDC(s.front, dc);
       }},
      {"LineTo and SetPixel",
       [](Scene& s) {
         // The line runs leftwards, from x 30 down to x 2, so its start is not the left edge of
         // what it changes.
         HDC dc = GetDC(s.back);
         MoveTo(dc, 30, 2);
         LineTo(dc, 2, 25);
         SetPixel(dc, 35, 20, RGB(1, 2, 3));
         ReleaseDC(s.back, dc);
       }},
      {"TextOut and DrawText",
       [](Scene& s) {
         HDC dc = GetDC(s.back);
         TextOut(dc, 1, 1, "Ab", 2);
         RECT r{0, 14, 30, 30};
         DrawText(dc, "xy", 2, &r, DT_CENTER);
         ReleaseDC(s.back, dc);
       }},
      {"DrawIcon", [](Scene& s) {
         HDC dc = GetDC(s.front);
         DrawIcon(dc, 4, 4, LoadIcon(0, MAKEINTRESOURCE(IDI_HAND)));
         ReleaseDC(s.front, dc);
       }},
      {"BitBlt a part",
       [](Scene& s) {
         HDC dc = GetDC(s.front);
         BitBlt(dc, 3, 2, 9, 7, s.mem, 4, 4, SRCCOPY);
         // The second copy combines source and destination, unlike the plain one before it.
         BitBlt(dc, 14, 2, 5, 5, s.mem, 0, 0, SRCINVERT);
         ReleaseDC(s.front, dc);
       }},
      {"StretchBlt and a one-pixel fill",
       [](Scene& s) {
         HDC dc = GetDC(s.back);
         // Scales unevenly, by 2 across and 1.5 down; the next call takes the separate case of a
         // single source pixel.
         StretchBlt(dc, 2, 2, 20, 15, s.mem, 0, 0, 10, 10, SRCCOPY);
         StretchBlt(dc, 25, 3, 6, 6, s.mem, 3, 3, 1, 1, SRCCOPY);
         ReleaseDC(s.back, dc);
       }},
      {"SetDIBitsToDevice and StretchDIBits",
       [](Scene& s) {
         BITMAPINFO* info = nullptr;
         auto bits = Dib8(10, 8, info);
         HDC dc = GetDC(s.front);
         // This picture covers columns 2 to 11 and the stretched one starts at column 12, so the
         // two changes touch without overlapping.
         SetDIBitsToDevice(dc, 2, 2, 10, 8, 0, 0, 0, 8, bits.data(), info, DIB_RGB_COLORS);
         StretchDIBits(dc, 12, 4, 12, 12, 0, 0, 10, 8, bits.data(), info, DIB_RGB_COLORS, SRCCOPY);
         ReleaseDC(s.front, dc);
       }},
      {"a child's DC", [](Scene& s) { DamageTest::FillWindow(s.child, -2, -2, 40, 40, RGB(0, 0, 250)); }},
      {"a hidden window draws nothing on screen",
       [](Scene& s) { DamageTest::FillWindow(s.hidden, 0, 0, 64, 48, RGB(250, 250, 0)); }},
      {"move", [](Scene& s) { MoveWindow(s.front, 30, 20, 30, 24, TRUE); }},
      {"move off the screen's edge", [](Scene& s) { MoveWindow(s.front, 50, 40, 30, 24, FALSE); }},
      {"resize", [](Scene& s) { MoveWindow(s.back, 0, 0, 20, 44, FALSE); }},
      {"hide", [](Scene& s) { ShowWindow(s.front, SW_HIDE); }},
      {"show", [](Scene& s) { ShowWindow(s.hidden, SW_SHOWNA); }},
      {"hide a child", [](Scene& s) { ShowWindow(s.child, SW_HIDE); }},
      {"bring to the top",
       [](Scene& s) { SetWindowPos(s.back, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }},
      {"send to the bottom",
       [](Scene& s) { SetWindowPos(s.front, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE); }},
      {"destroy", [](Scene& s) { DestroyWindow(s.front); }},
      {"create",
       [](Scene& s) {
         // The handle is not stored in the scene; the window is left to the ResetUser that follows
         // the case.
         HWND w = CreateWindowEx(0, "GdiDamageTest", "", WS_POPUP | WS_VISIBLE, 5, 30, 12, 10, 0, 0, 0, nullptr);
         DamageTest::FillWindow(w, 0, 0, 12, 10, RGB(3, 99, 3));
         (void)s;
       }},
      {"a frame around a window", [](Scene& s) { SetWindowLong(s.back, GWL_STYLE, WS_POPUP | WS_VISIBLE | WS_BORDER); }},
  };
  return cases;
}

// The layout makes the windows overlap: back covers (0,0)-(40,30) and front (20,10)-(50,40),
// sharing (20,10)-(40,30). The child lies at (10,12)-(22,22) on the screen, so its last two
// columns fall in the shared part. Moving, hiding or reordering any of them therefore changes what
// others show.
Scene MakeScene(DamageTest& t) {
  Scene s;
  s.back = t.Popup(0, 0, 40, 30);
  s.front = t.Popup(20, 10, 30, 30);
  s.hidden = t.Popup(4, 4, 20, 20, WS_POPUP);
  s.child = CreateWindowEx(0, "GdiDamageTest", "", WS_CHILD | WS_VISIBLE, 10, 12, 12, 10, s.back, 0, 0, nullptr);
  DamageTest::FillWindow(s.back, 0, 0, 40, 30, RGB(200, 0, 0));
  DamageTest::FillWindow(s.front, 0, 0, 30, 30, RGB(0, 200, 0));
  DamageTest::FillWindow(s.front, 5, 5, 10, 10, RGB(255, 255, 255));
  DamageTest::FillWindow(s.child, 0, 0, 12, 10, RGB(0, 0, 200));
  HDC screen = GetDC(0);
  s.mem = CreateCompatibleDC(screen);
  ReleaseDC(0, screen);
  s.bitmap = CreateCompatibleBitmap(s.mem, 16, 16);
  s.old = SelectObject(s.mem, s.bitmap);
  // Four stripes, each 4 pixels wide, from RGB(0, 255, 128) to RGB(180, 75, 128), so a copy from
  // the wrong columns can be told apart.
  for (int i = 0; i < 4; ++i)
    DamageTest::Fill(s.mem, 4 * i, 0, 4 * i + 4, 16, RGB(60 * i, 255 - 60 * i, 128));
  return s;
}

void FreeScene(Scene& s) {
  // The old bitmap goes back in first, because a bitmap should not be deleted while a DC has it
  // selected.
  SelectObject(s.mem, s.old);
  DeleteObject(s.bitmap);
  DeleteDC(s.mem);
}

// The region after each of many rectangles, small ones inside others among them, is
// what merging every overlap into the new one gives, in the same order.
TEST(DamageRegion, RectanglesInsideOthersLeaveWhatMergingLeaves) {
  using platform::gdi::Rect;
  // A fixed seed gives the same rectangles in every run, so a reported round and step can be
  // repeated.
  std::mt19937 random(5);
  // Gives 0 to n - 1 and needs n above 0. The callers keep to this because every rectangle is at
  // least one pixel wide and high.
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  for (int round = 0; round < 200; ++round) {
    platform::gdi::DamageRegion region;
    std::vector<Rect> merged;
    for (int step = 0; step < 30; ++step) {
      Rect r;
      // The list is empty at the first step, which therefore takes a free rectangle; later about
      // half are placed inside one already held.
      if (!merged.empty() && pick(2)) {
        const Rect& in = merged[static_cast<std::size_t>(pick(static_cast<int>(merged.size())))];
        r.left = in.left + pick(in.Width());
        r.top = in.top + pick(in.Height());
        // Keeps the right edge within the outer one: with the outer right at 14 and left at 12,
        // pick(2) gives 0 or 1 and the edge is 13 or 14.
        r.right = r.left + 1 + pick(in.right - r.left);
        r.bottom = r.top + 1 + pick(in.bottom - r.top);
      } else {
        r.left = pick(100);
        r.top = pick(100);
        r.right = r.left + 1 + pick(20);
        r.bottom = r.top + 1 + pick(20);
      }
      // Must come before the loop below, which enlarges r as it works out the expected list.
      region.Add(r);
      // The plain model of the merge. Each union restarts the scan, since the larger box may now
      // reach one already passed. With (0,0)-(2,2) and (0,5)-(9,9) held, adding (5,0)-(6,6) misses
      // the first, joins the second into (0,0)-(9,9), and then takes in the first too.
      for (std::size_t i = 0; i < merged.size();) {
        if (platform::gdi::Overlaps(merged[i], r)) {
          r = platform::gdi::Union(r, merged[i]);
          // Removal moves the last entry into the gap. The order this leaves is part of what is
          // compared.
          merged[i] = merged.back();
          merged.pop_back();
          i = 0;
        } else {
          ++i;
        }
      }
      // A full list collapses into one bounding box with the new rectangle, so the model does not
      // grow past the capacity.
      if (merged.size() == platform::gdi::DamageRegion::kCapacity) {
        for (const Rect& m : merged) r = platform::gdi::Union(r, m);
        merged.clear();
      }
      merged.push_back(r);
      const auto got = region.Rects();
      ASSERT_EQ(got.size(), merged.size()) << "round " << round << " step " << step;
      for (std::size_t i = 0; i < merged.size(); ++i)
        ASSERT_TRUE(got[i].left == merged[i].left && got[i].top == merged[i].top && got[i].right == merged[i].right &&
                    got[i].bottom == merged[i].bottom)
            << "round " << round << " step " << step << " rectangle " << i;
    }
  }
}

TEST_P(DamageTest, EveryChangeShowsExactlyAsAFullComposition) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.name);
    Scene s = MakeScene(*this);
    // Also uses up the damage from building the scene. Without this, the damage left from the
    // first painting could hide a change the action failed to report.
    ExpectShownIsComposed(std::string(c.name) + " (before)");
    c.act(s);
    ExpectShownIsComposed(c.name);
    FreeScene(s);
    platform::user::ResetUser();
    // The class is registered again so that the next MakeScene can create its windows. The lambda
    // is called on the spot, and its static structure stays valid after it returns.
    RegisterClass([] {
      static WNDCLASS wc{};
      wc.lpfnWndProc = DefWindowProc;
      wc.lpszClassName = "GdiDamageTest";
      return &wc;
    }());
  }
}

// Nothing drawn, nothing presented: a held picture costs no composition at all.
TEST_P(DamageTest, NothingChangedPresentsNothing) {
  HWND w = Popup(0, 0, kW, kH);
  FillWindow(w, 0, 0, kW, kH, RGB(9, 9, 9));
  // Clears the damage of the first fill, so the frame count taken next is a settled one.
  platform::gdi::PresentIfDirty();
  const int frames = shown.frames;
  // Taking and releasing a DC without drawing must not count as a change.
  HDC dc = GetDC(w);
  ReleaseDC(w, dc);
  platform::gdi::PresentIfDirty();
  EXPECT_EQ(shown.frames, frames);
  // The window sits at the screen's origin, so the damage has the same coordinates: x 3, y 4,
  // width 5 - 3 = 2 and height 6 - 4 = 2.
  FillWindow(w, 3, 4, 5, 6, RGB(1, 1, 1));
  platform::driver::Frame f;
  ASSERT_TRUE(platform::gdi::ComposeChanges(f));
  ASSERT_EQ(f.damage.size(), 1u);
  EXPECT_EQ(f.damage[0].x, 3);
  EXPECT_EQ(f.damage[0].y, 4);
  EXPECT_EQ(f.damage[0].w, 2);
  EXPECT_EQ(f.damage[0].h, 2);
  // The call above took the damage with it, so a second one has nothing to report.
  EXPECT_FALSE(platform::gdi::ComposeChanges(f));
}

// The saver's frames: a picture drawn in a memory DC, copied over the whole window
// (its buffer handed over), then cells and fills as the effects make them. On the
// true-colour display the window's own pixels go to the display; with a display that
// lends its buffer they are drawn in it, and the display shows, step by step, what a
// display that lends nothing shows.
TEST_P(DamageTest, TheSaverWindowIsPresentedFromItsOwnPixels) {
  const auto screens = SaverScenario();
  if (!shown.lends) return;
  // A new Shown has lending off, so the second run goes through the copying path on the same
  // display type.
  shown = Shown{};
  const auto copied = SaverScenario();
  ASSERT_EQ(screens.size(), copied.size());
  // Compared as a plain truth value, so a failure names the step instead of printing two whole
  // screens.
  for (std::size_t i = 0; i < screens.size(); ++i) EXPECT_TRUE(screens[i] == copied[i]) << "step " << i;
}

// The screen as shown after each step.
std::vector<std::vector<std::uint32_t>> DamageTest::SaverScenario() {
  std::vector<std::vector<std::uint32_t>> screens;
  // Stores the visible pixels without the spare ones at the row ends, so the screens of both runs
  // compare directly.
  const auto keep = [&] {
    std::vector<std::uint32_t> screen;
    for (int y = 0; y < kH; ++y)
      for (int x = 0; x < kW; ++x) screen.push_back(shown.at(x, y));
    screens.push_back(std::move(screen));
  };
  HWND saver = Popup(0, 0, kW, kH, WS_POPUP | WS_VISIBLE);
  // Lies over the middle of the saver but stays hidden until the prompt step.
  HWND dialog = Popup(10, 10, 20, 12);
  ShowWindow(dialog, SW_HIDE);
  // This one DC is held through every step, moves and resizes included, so drawing through it has
  // to follow the window's current place and size.
  HDC dc = GetDC(saver);
  HDC mem = CreateCompatibleDC(dc);
  HBITMAP frame = CreateCompatibleBitmap(dc, kW, kH);
  HGDIOBJ old = SelectObject(mem, frame);
  BITMAPINFO* info = nullptr;
  auto bits = Dib8(kW, kH, info);
  HBITMAP picture = CreateCompatibleBitmap(dc, kW, kH);
  // The width of 64 is already a multiple of four, so these rows have no padding.
  SetDIBits(dc, picture, 0, kH, bits.data(), info, DIB_RGB_COLORS);
  HDC pic = CreateCompatibleDC(dc);
  HGDIOBJ oldPic = SelectObject(pic, picture);
  // The order matters: each step starts from the screen the one before it left, and the loan count
  // checked afterwards depends on the whole sequence.
  const std::vector<std::pair<const char*, std::function<void()>>> steps = {
      {"black", [&] { Fill(dc, 0, 0, kW, kH, RGB(0, 0, 0)); }},
      {"a tiles frame",
       [&] {
         // Clears the frame to black, so the gaps between the 3 x 3 tiles hold nothing of an
         // earlier frame.
         Fill(mem, 0, 0, kW, kH, RGB(0, 0, 0));
         for (int y = 0; y < kH; y += 8)
           for (int x = 0; x < kW; x += 8) BitBlt(mem, x, y, 3, 3, pic, x, y, SRCCOPY);
         BitBlt(dc, 0, 0, kW, kH, mem, 0, 0, SRCCOPY);
       }},
      {"a mosaic frame",
       [&] {
         for (int y = 0; y < kH; y += 8)
           for (int x = 0; x < kW; x += 8) StretchBlt(mem, x, y, 8, 8, pic, x, y, 1, 1, SRCCOPY);
         BitBlt(dc, 0, 0, kW, kH, mem, 0, 0, SRCCOPY);
       }},
      {"the whole picture", [&] { BitBlt(dc, 0, 0, kW, kH, pic, 0, 0, SRCCOPY); }},
      {"a smaller picture, centred", [&] { BitBlt(dc, 16, 8, 32, 32, pic, 0, 0, SRCCOPY); }},
      {"the saver read back", [&] { BitBlt(mem, 0, 0, kW, kH, dc, 0, 0, SRCCOPY); }},
      {"a prompt over it", [&] {
         // With the dialog visible the saver no longer shows alone, so the checks on where the
         // pixels came from are skipped until it is hidden.
         ShowWindow(dialog, SW_SHOWNA);
         FillWindow(dialog, 0, 0, 20, 12, RGB(255, 255, 255));
       }},
      {"drawn under the prompt", [&] { Fill(dc, 0, 0, kW, kH, RGB(0, 0, 40)); }},
      {"the prompt gone", [&] { ShowWindow(dialog, SW_HIDE); }},
      {"drawn again", [&] { Fill(dc, 5, 5, 60, 9, RGB(7, 7, 7)); }},
      {"the display takes its buffer back", [&] {
         Fill(dc, 1, 1, 9, 9, RGB(70, 7, 7));
         // Falls between two fills with no present in between: the first fill and its damage must
         // survive the loss of the buffer, and the second must land on the same picture.
         platform::gdi::ReclaimOutput();
         Fill(dc, 30, 30, 40, 40, RGB(7, 70, 7));
       }},
      {"moved", [&] {
         // The shift uncovers two columns at the left and one row at the top, so the saver no
         // longer covers the screen.
         MoveWindow(saver, 2, 1, kW, kH, FALSE);
         Fill(dc, 0, 0, 9, 9, RGB(1, 2, 3));
       }},
      {"moved back", [&] {
         MoveWindow(saver, 0, 0, kW, kH, FALSE);
         Fill(dc, 0, 0, 9, 9, RGB(3, 2, 1));
       }},
      {"resized", [&] {
         // Leaves the right half of the screen, columns 32 to 63, without the saver.
         MoveWindow(saver, 0, 0, kW / 2, kH, FALSE);
         Fill(dc, 0, 0, 9, 9, RGB(9, 9, 1));
       }},
      {"full size again", [&] {
         MoveWindow(saver, 0, 0, kW, kH, FALSE);
         Fill(dc, 0, 0, kW, kH, RGB(0, 0, 0));
         BitBlt(dc, 8, 8, 20, 20, pic, 0, 0, SRCCOPY);
       }},
  };
  for (const auto& [name, step] : steps) {
    // Lets the check below skip a step that presented no frame, when the last pointer would belong
    // to an earlier one.
    const int frames = shown.frames;
    step();
    ExpectShownIsComposed(name);
    keep();
    // Straight from the window's pixels whenever it alone shows on the true-colour
    // display; drawn in the display's own buffer when it lends one.
    RECT r;
    GetWindowRect(saver, &r);
    if (!Palette() && !IsWindowVisible(dialog) && r.left == 0 && r.top == 0 && r.right == kW && shown.frames > frames) {
      // Equal addresses prove that the frame pointed at the window's own rows rather than at a
      // composed copy.
      EXPECT_EQ(shown.last, platform::gdi::FindWindowSurface(saver)->ReadableRow(0)) << name;
      if (shown.lends) {
        EXPECT_EQ(shown.last, shown.pixels.data()) << name;
      }
    }
  }
  // One loan while it covered the screen, one after the prompt, the display's reclaim,
  // the move and the resize.
  EXPECT_EQ(shown.loans, !Palette() && shown.lends ? 5 : 0);
  // Each old bitmap is selected back before its DC and the bitmap it replaced are deleted.
  SelectObject(pic, oldPic);
  DeleteDC(pic);
  DeleteObject(picture);
  SelectObject(mem, old);
  DeleteObject(frame);
  DeleteDC(mem);
  ReleaseDC(saver, dc);
  // Gone while it draws in the lent buffer, and another in its place.
  DestroyWindow(saver);
  ExpectShownIsComposed("destroyed");
  // The loan has to end with the window that was drawing in the buffer.
  EXPECT_FALSE(shown.lent);
  HWND next = Popup(0, 0, kW, kH);
  FillWindow(next, 0, 0, kW, kH, RGB(40, 50, 60));
  ExpectShownIsComposed("another saver");
  keep();
  // The new window covers the screen alone, so on a lending true-colour display it borrows the
  // buffer in its turn.
  EXPECT_EQ(shown.lent, !Palette() && shown.lends);
  DestroyWindow(next);
  DestroyWindow(dialog);
  return screens;
}

// A window larger than the screen, reaching past it on every side, is read in place
// too: through its own row stride, from the pixel at the screen's corner.
TEST_P(DamageTest, AWindowLargerThanTheScreenIsReadThroughItsStride) {
  // The window is 71 x 53 and spans columns -3 to 67 and rows -2 to 50 of the screen, passing all
  // four edges.
  HWND big = Popup(-3, -2, kW + 7, kH + 5);
  FillWindow(big, 0, 0, kW + 7, kH + 5, RGB(30, 60, 90));
  ExpectShownIsComposed("filled");
  // On the screen this is (-2,-1)-(6,4), of which (0,0)-(6,4) is visible.
  FillWindow(big, 1, 1, 9, 6, RGB(200, 0, 0));
  // On the screen this starts at (61,46), so a corner of 3 x 2 pixels is visible.
  FillWindow(big, kW, kH, kW + 7, kH + 5, RGB(0, 200, 0));
  ExpectShownIsComposed("drawn at the corners");
  if (!Palette()) {
    const platform::gdi::Surface* s = platform::gdi::FindWindowSurface(big);
    // With the window at (-3,-2), the screen's first pixel is the window's pixel 3 in row 2.
    EXPECT_EQ(shown.last, s->ReadableRow(2) + 3);
  }
}

// On the palette display a palette animation changes what every index shows.
TEST_P(DamageTest, APaletteAnimationShowsEverywhere) {
  HWND w = Popup(0, 0, kW, kH);
  std::vector<std::uint8_t> storage(sizeof(LOGPALETTE) + 4 * sizeof(PALETTEENTRY));
  auto* lp = reinterpret_cast<LOGPALETTE*>(storage.data());
  lp->palVersion = 0x300;
  lp->palNumEntries = 4;
  // PC_RESERVED marks an entry as open to animation; AnimatePalette leaves entries without it
  // unchanged.
  for (int i = 0; i < 4; ++i) lp->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(50 * i), 10, 10, PC_RESERVED};
  HPALETTE palette = CreatePalette(lp);
  HDC dc = GetDC(w);
  SelectPalette(dc, palette, FALSE);
  RealizePalette(dc);
  // Four strips of 16 columns fill the 64, each drawn by palette index so that it can follow its
  // entry.
  for (int i = 0; i < 4; ++i) Fill(dc, 16 * i, 0, 16 * i + 16, kH, PALETTEINDEX(i));
  ExpectShownIsComposed("drawn");
  PALETTEENTRY bright[4];
  for (int i = 0; i < 4; ++i) bright[i] = PALETTEENTRY{200, static_cast<BYTE>(60 * i), 10, PC_RESERVED};
  // No drawing call follows, so on the palette display the present has to pick up the change from
  // the animation itself.
  AnimatePalette(palette, 0, 4, bright);
  ExpectShownIsComposed("animated");
  ReleaseDC(w, dc);
  DeleteObject(palette);
}

// Two settings of two values make four runs of each test.
INSTANTIATE_TEST_SUITE_P(BothDisplays, DamageTest, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const auto& info) {
                           // The names come out as TrueColour, TrueColourLending, Palette and
                           // PaletteLending; they must differ, and gtest allows no spaces in them.
                           return std::string(std::get<0>(info.param) ? "Palette" : "TrueColour") +
                                  (std::get<1>(info.param) ? "Lending" : "");
                         });

}  // namespace
