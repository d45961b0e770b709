// Keys of the real keyboard as the platform's virtual keys and characters.
#pragma once

#include <SDL.h>

#include <cstdint>

namespace platform::driver::sdl {

// The platform's punctuation keys (US positions).
enum : std::uint16_t {
  VkOem1 = 0xBA,       // ;:
  VkOemPlus = 0xBB,    // =+
  VkOemComma = 0xBC,   // ,<
  VkOemMinus = 0xBD,   // -_
  VkOemPeriod = 0xBE,  // .>
  VkOem2 = 0xBF,       // /?
  VkOem3 = 0xC0,       // `~
  VkOem4 = 0xDB,       // [{
  VkOem5 = 0xDC,       // \|  (the yen key on Japanese keyboards)
  VkOem6 = 0xDD,       // ]}
  VkOem7 = 0xDE,       // '"
  VkOem102 = 0xE2,     // the extra key left of right shift (ro on Japanese keyboards)
};

// 0 when the key has no virtual key (it is then not reported).
std::uint16_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode);

// ModShift / ModCtrl / ModAlt of an SDL modifier state.
std::uint8_t Modifiers(std::uint16_t sdlMod);

// Whether characters typed now are shortcuts rather than text (Ctrl or left Alt held;
// right Alt is AltGr on many layouts and types text).
bool ShortcutModifiers(std::uint16_t sdlMod);

// The code page 932 character an X keysym types: ASCII, the yen sign as 0x5C and
// kana-lock katakana as half-width kana. 0 for anything else.
std::uint16_t KeysymChar(unsigned long keysym);

// Whether the platform's own keyboard translation (TranslateMessage) makes the
// character of this key; the driver then reports only the key, so nothing is typed
// twice.
bool TranslationTypes(std::uint16_t vk);

}  // namespace platform::driver::sdl
