// A clean graphics layer for each test, and small helpers to read surfaces back.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/api.h"
#include "platform/driver/driver.h"
#include "platform/gdi/display.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"
#include "platform/user/user.h"

class GdiTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::gdi::InitDisplay(640, 480, false); }
  void TearDown() override {
    platform::fault::DisarmAll();
    platform::user::ResetUser();
    platform::gdi::ResetGdi();
  }
};

// Bytes a row of a DIB takes: whole 32-bit words.
inline std::size_t DibStride(int w, int bits) { return ((static_cast<std::size_t>(w) * bits + 31) / 32) * 4; }

// The header of a w x h DIB at `bits` with room for a 256-colour table, all black.
inline void SetDibHeader(std::vector<std::uint8_t>& info, int w, int h, int bits) {
  info.assign(sizeof(BITMAPINFOHEADER) + 256 * 4, 0);
  auto* bh = reinterpret_cast<BITMAPINFOHEADER*>(info.data());
  bh->biSize = sizeof(BITMAPINFOHEADER);
  bh->biWidth = w;
  bh->biHeight = h;
  bh->biPlanes = 1;
  bh->biBitCount = static_cast<WORD>(bits);
  bh->biCompression = BI_RGB;
}

// The same with a table whose every colour differs from its neighbours; `blue` and `green`
// shift it so that two pictures differ.
inline void SetDibInfo(std::vector<std::uint8_t>& info, int w, int h, int bits, int blue = 0, int green = 0) {
  SetDibHeader(info, w, h, bits);
  for (int i = 0; i < 256; ++i) {
    std::uint8_t* q = info.data() + sizeof(BITMAPINFOHEADER) + 4 * i;
    q[0] = static_cast<std::uint8_t>(i * 37 + blue);
    q[1] = static_cast<std::uint8_t>(i * 11 + green);
    q[2] = static_cast<std::uint8_t>(255 - i * 5);
  }
}

// A memory DC with a bitmap of its own, filled with one colour.
struct MemSurface {
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  MemSurface(int w, int h, COLORREF fill = RGB(0, 0, 0)) {
    dc = CreateCompatibleDC(0);
    bitmap = CreateCompatibleBitmap(dc, w, h);
    old = SelectObject(dc, bitmap);
    Fill(0, 0, w, h, fill);
  }
  void Fill(int l, int t, int r, int b, COLORREF c) const {
    HBRUSH brush = CreateSolidBrush(c);
    RECT rc{static_cast<std::int16_t>(l), static_cast<std::int16_t>(t),
            static_cast<std::int16_t>(r), static_cast<std::int16_t>(b)};
    FillRect(dc, &rc, brush);
    DeleteObject(brush);
  }
  ~MemSurface() {
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
  }
  MemSurface(const MemSurface&) = delete;
  MemSurface& operator=(const MemSurface&) = delete;
};

// The surface as text, one character per pixel: '.' for `background`, '#' otherwise;
// rows separated by '|'. Shows a misplaced block at a glance in a failure message.
inline std::string Picture(HDC dc, int w, int h, COLORREF background) {
  std::string s;
  for (int y = 0; y < h; ++y) {
    if (y) s += '|';
    for (int x = 0; x < w; ++x) s += GetPixel(dc, x, y) == background ? '.' : '#';
  }
  return s;
}

// A driver that does nothing but take the frames it is shown; its screen is the
// graphics layer's display.
inline platform::driver::Driver StandInDriver(void (*present)(const platform::driver::Frame&)) {
  platform::driver::Driver d{};
  d.name = "stand-in";
  d.open = [](const platform::HostOptions&, const platform::driver::Services&) { return true; };
  d.close = [] {};
  d.screenSize = [](int& w, int& h) {
    w = platform::gdi::ScreenWidth();
    h = platform::gdi::ScreenHeight();
  };
  d.ownedDisplay = [] { return std::optional<std::string>(); };
  d.now = []() -> std::uint32_t { return 0; };
  d.nextEvent = [](platform::driver::Event&, std::optional<std::uint32_t>) { return false; };
  d.waitUntil = [](std::uint32_t) {};
  d.present = present;
  d.setCursorPos = [](int, int) {};
  d.showCursor = [](bool) {};
  d.setImeEnabled = [](bool) {};
  d.setExclusive = [](bool) {};
  return d;
}
