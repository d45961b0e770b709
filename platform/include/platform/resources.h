// A module's resources as plain data: the host hands them to the platform at start-up,
// and LoadString, LoadIcon and DialogBox find them by id.
#pragma once

#include <cstdint>
#include <span>

#include "platform/api.h"

namespace platform {

struct StringResource {
  WORD id;
  const char* text;  // code page 932 bytes, zero-terminated
};

// 32 x 32, 16 colours: one palette index per pixel (row 0 at the top) and a mask
// (1 = transparent).
struct IconResource {
  WORD id;
  std::uint8_t pixels[32 * 32];
  std::uint8_t mask[32 * 32];
  RGBQUAD colours[16];
};

struct DialogItemResource {
  const char* className;  // "BUTTON", "EDIT", "STATIC"
  std::int16_t id;
  const char* text;  // code page 932, may hold the 0x1E / 0x1F shortcut marks
  std::int16_t x, y, cx, cy;  // dialog units
  DWORD style;
};

struct DialogResource {
  WORD id;
  DWORD style;
  std::int16_t x, y, cx, cy;  // dialog units
  const char* caption;
  const char* fontName;  // null: the system font
  std::int16_t fontPoints;
  std::span<const DialogItemResource> items;
};

struct ResourceTable {
  const char* moduleName;         // "DOZAR"
  const char* moduleDescription;  // "SCRNSAVE :..."
  std::span<const StringResource> strings;
  std::span<const IconResource> icons;
  std::span<const DialogResource> dialogs;
  // Exported procedures by name, for GetProcAddress.
  struct Export {
    const char* name;
    FARPROC proc;
  };
  std::span<const Export> exports;
};

}  // namespace platform
