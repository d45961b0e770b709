/*
 * Turns a key press as SDL and X describe it into the platform's numbers, along two separate
 * routes: the key itself, with its held modifiers, and the character it types. The key route tries
 * the layout's letter first, then a fixed table of positions, then the letter's position. The two
 * yes-or-no tests tell a caller when a character should not be reported as text beside the key.
 * Nothing here keeps state, so calls may come in any order, and 0 is the answer for a key or
 * character that has no counterpart.
 */
#include "platform/driver/sdl/keymap.h"

#include <array>

#include "platform/api.h"
#include "platform/driver/driver.h"

namespace platform::driver::sdl {
namespace {

// One row of the position table. Several scancodes may share a virtual key (both Enter keys, left
// and right Shift), so the table cannot be turned round to find a scancode from a vk.
struct ScanKey {
  SDL_Scancode scancode;
  std::uint16_t vk;
};

// Everything that is not a letter: by position, so a layout's punctuation lands on the
// key the platform's keyboard driver would name.
constexpr std::array kScanKeys{
    ScanKey{SDL_SCANCODE_1, '1'}, ScanKey{SDL_SCANCODE_2, '2'}, ScanKey{SDL_SCANCODE_3, '3'},
    ScanKey{SDL_SCANCODE_4, '4'}, ScanKey{SDL_SCANCODE_5, '5'}, ScanKey{SDL_SCANCODE_6, '6'},
    ScanKey{SDL_SCANCODE_7, '7'}, ScanKey{SDL_SCANCODE_8, '8'}, ScanKey{SDL_SCANCODE_9, '9'},
    ScanKey{SDL_SCANCODE_0, '0'},
    ScanKey{SDL_SCANCODE_RETURN, VK_RETURN}, ScanKey{SDL_SCANCODE_KP_ENTER, VK_RETURN},
    ScanKey{SDL_SCANCODE_ESCAPE, VK_ESCAPE}, ScanKey{SDL_SCANCODE_BACKSPACE, VK_BACK},
    ScanKey{SDL_SCANCODE_TAB, VK_TAB}, ScanKey{SDL_SCANCODE_SPACE, VK_SPACE},
    ScanKey{SDL_SCANCODE_F1, VK_F1}, ScanKey{SDL_SCANCODE_F2, VK_F2},
    ScanKey{SDL_SCANCODE_F3, VK_F3}, ScanKey{SDL_SCANCODE_F4, VK_F4},
    ScanKey{SDL_SCANCODE_F5, VK_F5}, ScanKey{SDL_SCANCODE_F6, VK_F6},
    ScanKey{SDL_SCANCODE_F7, VK_F7}, ScanKey{SDL_SCANCODE_F8, VK_F8},
    ScanKey{SDL_SCANCODE_F9, VK_F9}, ScanKey{SDL_SCANCODE_F10, VK_F10},
    ScanKey{SDL_SCANCODE_F11, VK_F11}, ScanKey{SDL_SCANCODE_F12, VK_F12},
    ScanKey{SDL_SCANCODE_INSERT, VK_INSERT}, ScanKey{SDL_SCANCODE_DELETE, VK_DELETE},
    ScanKey{SDL_SCANCODE_HOME, VK_HOME}, ScanKey{SDL_SCANCODE_END, VK_END},
    ScanKey{SDL_SCANCODE_PAGEUP, VK_PRIOR}, ScanKey{SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    ScanKey{SDL_SCANCODE_LEFT, VK_LEFT}, ScanKey{SDL_SCANCODE_RIGHT, VK_RIGHT},
    ScanKey{SDL_SCANCODE_UP, VK_UP}, ScanKey{SDL_SCANCODE_DOWN, VK_DOWN},
    ScanKey{SDL_SCANCODE_LSHIFT, VK_SHIFT}, ScanKey{SDL_SCANCODE_RSHIFT, VK_SHIFT},
    ScanKey{SDL_SCANCODE_LCTRL, VK_CONTROL}, ScanKey{SDL_SCANCODE_RCTRL, VK_CONTROL},
    ScanKey{SDL_SCANCODE_LALT, VK_MENU}, ScanKey{SDL_SCANCODE_RALT, VK_MENU},
    ScanKey{SDL_SCANCODE_CAPSLOCK, VK_CAPITAL}, ScanKey{SDL_SCANCODE_NUMLOCKCLEAR, VK_NUMLOCK},
    ScanKey{SDL_SCANCODE_SCROLLLOCK, VK_SCROLL}, ScanKey{SDL_SCANCODE_PAUSE, VK_PAUSE},
    ScanKey{SDL_SCANCODE_PRINTSCREEN, VK_SNAPSHOT},
    ScanKey{SDL_SCANCODE_SEMICOLON, VkOem1}, ScanKey{SDL_SCANCODE_EQUALS, VkOemPlus},
    ScanKey{SDL_SCANCODE_COMMA, VkOemComma}, ScanKey{SDL_SCANCODE_MINUS, VkOemMinus},
    ScanKey{SDL_SCANCODE_PERIOD, VkOemPeriod}, ScanKey{SDL_SCANCODE_SLASH, VkOem2},
    ScanKey{SDL_SCANCODE_GRAVE, VkOem3}, ScanKey{SDL_SCANCODE_LEFTBRACKET, VkOem4},
    ScanKey{SDL_SCANCODE_BACKSLASH, VkOem5}, ScanKey{SDL_SCANCODE_RIGHTBRACKET, VkOem6},
    ScanKey{SDL_SCANCODE_APOSTROPHE, VkOem7}, ScanKey{SDL_SCANCODE_NONUSBACKSLASH, VkOem102},
    ScanKey{SDL_SCANCODE_NONUSHASH, VkOem5},
    // Japanese keyboards: ro, kana, yen, henkan, muhenkan.
    ScanKey{SDL_SCANCODE_INTERNATIONAL1, VkOem102}, ScanKey{SDL_SCANCODE_INTERNATIONAL2, VK_KANA},
    ScanKey{SDL_SCANCODE_INTERNATIONAL3, VkOem5}, ScanKey{SDL_SCANCODE_INTERNATIONAL4, VK_CONVERT},
    ScanKey{SDL_SCANCODE_INTERNATIONAL5, VK_NONCONVERT},
    ScanKey{SDL_SCANCODE_KP_0, VK_NUMPAD0}, ScanKey{SDL_SCANCODE_KP_1, VK_NUMPAD0 + 1},
    ScanKey{SDL_SCANCODE_KP_2, VK_NUMPAD0 + 2}, ScanKey{SDL_SCANCODE_KP_3, VK_NUMPAD0 + 3},
    ScanKey{SDL_SCANCODE_KP_4, VK_NUMPAD0 + 4}, ScanKey{SDL_SCANCODE_KP_5, VK_NUMPAD0 + 5},
    ScanKey{SDL_SCANCODE_KP_6, VK_NUMPAD0 + 6}, ScanKey{SDL_SCANCODE_KP_7, VK_NUMPAD0 + 7},
    ScanKey{SDL_SCANCODE_KP_8, VK_NUMPAD0 + 8}, ScanKey{SDL_SCANCODE_KP_9, VK_NUMPAD0 + 9},
    ScanKey{SDL_SCANCODE_KP_MULTIPLY, VK_MULTIPLY}, ScanKey{SDL_SCANCODE_KP_PLUS, VK_ADD},
    ScanKey{SDL_SCANCODE_KP_MINUS, VK_SUBTRACT}, ScanKey{SDL_SCANCODE_KP_PERIOD, VK_DECIMAL},
    ScanKey{SDL_SCANCODE_KP_DIVIDE, VK_DIVIDE},
};

}  // namespace

// Order matters: on a French layout the key at SDL_SCANCODE_Q arrives with sym SDLK_a and must
// give 'A', which the position alone would turn into 'Q'.
std::uint16_t VirtualKey(SDL_Keycode sym, SDL_Scancode scancode) {
  // Letters follow the layout, as the platform's keyboard drivers do (A is where the
  // layout puts it); the rest goes by position.
  if (sym >= SDLK_a && sym <= SDLK_z) return static_cast<std::uint16_t>('A' + (sym - SDLK_a));
  // The table holds no letter positions, so a letter key with a non-Latin sym passes through it
  // unmatched and reaches the test below. The first match wins, so a scancode should be listed
  // once.
  for (const ScanKey& key : kScanKeys)
    if (key.scancode == scancode) return key.vk;
  // A letter key of a layout whose letters are not Latin still names its letter.
  if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
    return static_cast<std::uint16_t>('A' + (scancode - SDL_SCANCODE_A));
  return 0;
}

// Each KMOD mask covers the left and right key together, so either side sets the flag. Right Alt
// therefore counts as ModAlt here, though ShortcutModifiers leaves it out.
std::uint8_t Modifiers(std::uint16_t sdlMod) {
  std::uint8_t mods = 0;
  if (sdlMod & KMOD_SHIFT) mods |= ModShift;
  if (sdlMod & KMOD_CTRL) mods |= ModCtrl;
  if (sdlMod & KMOD_ALT) mods |= ModAlt;
  return mods;
}

bool ShortcutModifiers(std::uint16_t sdlMod) { return (sdlMod & (KMOD_CTRL | KMOD_LALT)) != 0; }

// For example, keysym 0x4B1 gives 0xB1 and keypad 0xFFB5 gives '5'. The ranges do not overlap, so
// the order of the tests does not affect the result.
std::uint16_t KeysymChar(unsigned long keysym) {
  // X numbers its Latin keysyms as the characters themselves, so printable ASCII passes unchanged;
  // control codes below 0x20 and 0x7F do not.
  if (keysym >= 0x20 && keysym <= 0x7E) return static_cast<std::uint16_t>(keysym);
  if (keysym == 0xA5) return 0x5C;  // yen sign: the same byte in code page 932
  // Kana keysyms run parallel to the half-width katakana bytes 0xA1..0xDF.
  if (keysym >= 0x4A1 && keysym <= 0x4DF) return static_cast<std::uint16_t>(keysym - 0x400);
  // Keypad keysyms that type characters.
  if (keysym >= 0xFFB0 && keysym <= 0xFFB9) return static_cast<std::uint16_t>('0' + (keysym - 0xFFB0));
  // Keypad operators, which lie outside the digit run above. Keypad Enter (0xFF8D) is not among
  // them and gives 0, as function and cursor keys do.
  switch (keysym) {
    case 0xFF80: return ' ';  // KP_Space
    case 0xFFAA: return '*';
    case 0xFFAB: return '+';
    case 0xFFAC: return ',';
    case 0xFFAD: return '-';
    case 0xFFAE: return '.';
    case 0xFFAF: return '/';
    case 0xFFBD: return '=';
    default: return 0;
  }
}

// Goes by the virtual key alone, without looking at modifiers or layout. A key added to the table
// above that also types a character needs its answer considered here too.
bool TranslationTypes(std::uint16_t vk) {
  if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9')) return true;
  if (vk >= VK_NUMPAD0 && vk <= VK_DIVIDE) return vk != VK_NUMPAD0 + 12;  // 0x6C: separator
  // The first range runs from 0xBA to 0xC0 and so takes in plus, comma, minus and period as well;
  // the second is 0xDB to 0xDE. VkOem102 (0xE2) lies outside both and gives false.
  if ((vk >= VkOem1 && vk <= VkOem3) || (vk >= VkOem4 && vk <= VkOem7)) return true;
  // Keys outside the ranges that still produce a character message, four of them a control
  // character such as 0x0D for Return.
  switch (vk) {
    case VK_SPACE:
    case VK_RETURN:
    case VK_ESCAPE:
    case VK_BACK:
    case VK_TAB: return true;
    default: return false;
  }
}

}  // namespace platform::driver::sdl
