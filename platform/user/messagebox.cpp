// Message boxes: a small modal dialog laid out to its text, the icon at the left and
// the buttons centred below, in the middle of the screen. Also the platform's beep.
#include <algorithm>
#include <array>
#include <string>
#include <utility>
#include <vector>

#include "platform/kernel/fault.h"
#include "platform/user/dialog.h"
#include "platform/user/menu.h"
#include "platform/user/window.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// Reads buttons, icon and default choice from the type word, measures the text, builds a dialog
// description from those sizes and runs it until a button ends it. The BoxContext lives on
// MessageBoxUntraced's stack and reaches MessageBoxProc in two ways: WM_INITDIALOG gets it as the
// init parameter and notes the dialog handle in it, and WM_COMMAND finds it again in openBoxes by
// that handle. It must therefore be in openBoxes before RunDialog starts and be taken out before
// the function returns. The id of the chosen button comes back through EndDialog as RunDialog's
// result. The beep is only a counter, raised by MessageBeep and read by BeepCount.
int beeps = 0;

constexpr int kMargin = 16;
constexpr int kIconSize = 32;
constexpr int kButtonWidth = 80;
constexpr int kButtonHeight = 28;
constexpr int kButtonGap = 12;
constexpr int kMaxTextWidth = 400;
// WM_INITDIALOG sends the icon to the control with this id, so the item list must use the same
// number.
constexpr int kIconId = 0x14;
constexpr int kTextId = 0xFFFF;

// The type word holds three separate fields. MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 is 0x124:
// buttons 0x004, icon 0x020, default 0x100.
constexpr UINT kButtonMask = 0x000F;
constexpr UINT kIconMask = 0x00F0;
constexpr UINT kDefaultMask = 0x0F00;

// CP932: "ｷｬﾝｾﾙ", "はい(Y)", "いいえ(N)", "中止(A)", "再試行(R)", "無視(I)", "エラー"
constexpr const char* kCancel = "\xB7\xAC\xDD\xBE\xD9";
constexpr const char* kYes = "\x82\xCD\x82\xA2(\x1EY)";
constexpr const char* kNo = "\x82\xA2\x82\xA2\x82\xA6(\x1EN)";
constexpr const char* kAbort = "\x92\x86\x8E~(\x1E" "A)";
constexpr const char* kRetry = "\x8D\xC4\x8E\x8E\x8Ds(\x1ER)";
constexpr const char* kIgnore = "\x96\xB3\x8E\x8B(\x1EI)";
// The title when the caption is null; an empty caption stays empty.
constexpr const char* kError = "\x83G\x83\x89\x81[";

using Buttons = std::vector<std::pair<int, const char*>>;

// The buttons run from left to right, and the default field of the type counts along this order.
// An unknown type gives OK alone, so the list is never empty and index 0 is always valid.
Buttons ButtonsFor(UINT type) {
  switch (type & kButtonMask) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, kCancel}};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, kAbort}, {IDRETRY, kRetry}, {IDIGNORE, kIgnore}};
    case MB_YESNOCANCEL: return {{IDYES, kYes}, {IDNO, kNo}, {IDCANCEL, kCancel}};
    case MB_YESNO: return {{IDYES, kYes}, {IDNO, kNo}};
    case MB_RETRYCANCEL: return {{IDRETRY, kRetry}, {IDCANCEL, kCancel}};
    default: return {{IDOK, "OK"}};
  }
}

// The icon field is compared as a whole value, not bit by bit. 0 means no icon; the layout and
// WM_INITDIALOG both ask here, so they agree on whether there is an icon control.
WORD IconFor(UINT type) {
  switch (type & kIconMask) {
    case MB_ICONHAND: return IDI_HAND;
    case MB_ICONQUESTION: return IDI_QUESTION;
    case MB_ICONEXCLAMATION: return IDI_EXCLAMATION;
    case MB_ICONASTERISK: return IDI_ASTERISK;
    default: return 0;
  }
}

struct BoxContext {
  HWND dialog = 0;
  UINT type = 0;
  Buttons buttons;
};
// The pointers are not owned: each leads to a context on the stack of a running
// MessageBoxUntraced.
std::vector<BoxContext*> openBoxes;  // nested boxes stack up

// Null until WM_INITDIALOG has noted the handle, so a WM_COMMAND that comes earlier is left
// unhandled.
BoxContext* ContextOf(HWND dialog) {
  for (BoxContext* c : openBoxes)
    if (c->dialog == dialog) return c;
  return nullptr;
}

bool HasButton(const BoxContext& c, int id) {
  for (const auto& b : c.buttons)
    if (b.first == id) return true;
  return false;
}

BOOL CALLBACK MessageBoxProc(HWND dialog, UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_INITDIALOG: {
      BoxContext* c = static_cast<BoxContext*>(LParamToPtr(lParam));
      if (!c) return TRUE;
      // From here on ContextOf can find this box, which WM_COMMAND depends on.
      c->dialog = dialog;
      if (const WORD icon = IconFor(c->type))
        SendDlgItemMessage(dialog, kIconId, STM_SETICON, LoadIcon(0, MAKEINTRESOURCE(icon)), 0);
      // Without a way to say no, closing the box is not offered.
      if (!HasButton(*c, IDCANCEL) && !HasButton(*c, IDOK))
        EnableMenuItem(GetSystemMenu(dialog, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
      // Shifted down, the field is an index: 0x100 gives 1, the second button. An index past the
      // last button falls back to the first.
      std::size_t def = (c->type & kDefaultMask) >> 8;
      if (def >= c->buttons.size()) def = 0;
      if (DialogState* st = DialogStateOf(dialog)) {
        st->defId = c->buttons[def].first;
        st->hasDefId = true;
        st->savedFocus = GetDlgItem(dialog, c->buttons[def].first);
      }
      MessageBeep(c->type & kIconMask);
      return FALSE;  // the focus is placed on the default button above
    }
    case WM_COMMAND: {
      BoxContext* c = ContextOf(dialog);
      if (!c) return FALSE;
      int id = static_cast<int>(wParam);
      // Esc and Close give Cancel; a box with only OK takes them as OK.
      if (id == IDCANCEL && !HasButton(*c, IDCANCEL)) {
        // Yes/No and Abort/Retry/Ignore have neither button: the command is swallowed and the box
        // stays open.
        if (!HasButton(*c, IDOK)) return TRUE;
        id = IDOK;
      }
      // Commands from anything but the box's own buttons are ignored, so the box ends only with an
      // id it offered.
      if (HasButton(*c, id)) EndDialog(dialog, id);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// GetTextExtent packs the width in the low word and the height in the high word.
int TextWidthOf(HDC dc, const std::string& text) {
  if (text.empty()) return 0;
  return LOWORD(GetTextExtent(dc, text.data(), static_cast<int>(text.size())));
}

}  // namespace

int BeepCount() { return beeps; }

}  // namespace platform::user

using namespace platform::user;

void MessageBeep(UINT) { ++beeps; }

static int MessageBoxUntraced(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (platform::fault::ShouldFail(platform::fault::Call::MessageBox)) return 0;
  RegisterDialogClasses();
  // A handle that is no longer a window counts as no owner; a child is replaced by what TopLevelOf
  // gives for it.
  if (owner) owner = IsWindow(owner) ? TopLevelOf(owner) : 0;
  // The copy outlives RunDialog, as the text item points into it.
  const std::string message = text ? text : "";
  BoxContext context;
  context.type = type;
  context.buttons = ButtonsFor(type);

  // Lay out the text: wrapped at a comfortable width, its own line feeds kept.
  HDC dc = GetDC(0);
  // DT_CALCRECT only measures: DrawText sets this rectangle to the size of the wrapped text and
  // draws nothing.
  RECT textRect{0, 0, kMaxTextWidth, 0};
  if (dc && !message.empty()) {
    DrawText(dc, message.c_str(), static_cast<int>(message.size()), &textRect,
             DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_LEFT);
  }
  // At least 16 pixels high, which also covers an empty message or a missing DC, where the height
  // is still 0.
  if (textRect.bottom - textRect.top < 16) textRect.bottom = static_cast<std::int16_t>(textRect.top + 16);
  const std::string title = caption ? caption : kError;
  // Without a DC the width is estimated at 8 pixels a byte.
  const int captionWidth = dc ? TextWidthOf(dc, title) : static_cast<int>(title.size()) * 8;
  if (dc) ReleaseDC(0, dc);
  const int textWidth = std::min<int>(textRect.right - textRect.left, kMaxTextWidth);
  const int textHeight = textRect.bottom - textRect.top;

  const bool hasIcon = IconFor(type) != 0;
  // The text starts at 16 + 32 + 16 = 64 beside an icon, at 24 without one.
  const int textX = hasIcon ? kMargin + kIconSize + kMargin : kMargin + 8;
  int textY = kMargin;
  // Text shorter than the icon is centred against it: 16 pixels of text start at 16 + (32 - 16) /
  // 2 = 24.
  if (hasIcon && textHeight < kIconSize) textY += (kIconSize - textHeight) / 2;
  const int n = static_cast<int>(context.buttons.size());
  const int row = n * kButtonWidth + (n - 1) * kButtonGap;
  // The widest of text, button row and caption decides. With an icon, 100 pixels of text and OK
  // alone, the text needs 64 + 100 + 24 = 188 and the row 80 + 32 = 112.
  int clientWidth = std::max({textX + textWidth + kMargin + 8, row + 2 * kMargin,
                              captionWidth + 2 * kMargin + 24});
  // In the same example the text ends at 40 but the icon at 48, so the buttons start at 64 and the
  // client is 64 + 28 + 16 - 2 = 106 high.
  const int contentBottom = std::max(textY + textHeight, hasIcon ? kMargin + kIconSize : 0);
  const int buttonsY = contentBottom + kMargin;
  const int clientHeight = buttonsY + kButtonHeight + kMargin - 2;

  DialogSpec spec;
  spec.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | WS_VISIBLE;
  spec.x = spec.y = 0;
  spec.centre = true;
  spec.clientWidth = clientWidth;
  spec.clientHeight = clientHeight;
  // The spec keeps pointers into title, message and items, so these must live until RunDialog
  // returns.
  spec.caption = title.c_str();
  // The icon, the text and at most three buttons.
  std::array<DialogItemSpec, 5> items;
  std::size_t count = 0;
  if (hasIcon) {
    items[count++] = DialogItemSpec{"STATIC", kIconId, "",
                                RECT{kMargin, kMargin, kMargin + kIconSize, kMargin + kIconSize},
                                WS_CHILD | WS_VISIBLE | SS_ICON};
  }
  items[count++] = DialogItemSpec{"STATIC", kTextId, message.c_str(),
                              RECT{static_cast<std::int16_t>(textX), static_cast<std::int16_t>(textY),
                                   static_cast<std::int16_t>(textX + textWidth),
                                   static_cast<std::int16_t>(textY + textHeight)},
                              WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT | SS_NOPREFIX};
  // The row is centred: one button in a client 188 wide starts at (188 - 80) / 2 = 54.
  int x = (clientWidth - row) / 2;
  for (std::size_t i = 0; i < context.buttons.size() && count < items.size(); ++i) {
    // Only the first button opens a group, so the rest belong to it.
    const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? WS_GROUP : 0) |
                        ((type & kDefaultMask) >> 8 == i ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON);
    items[count++] = DialogItemSpec{"BUTTON", context.buttons[i].first, context.buttons[i].second,
                                RECT{static_cast<std::int16_t>(x), static_cast<std::int16_t>(buttonsY),
                                     static_cast<std::int16_t>(x + kButtonWidth),
                                     static_cast<std::int16_t>(buttonsY + kButtonHeight)},
                                style};
    x += kButtonWidth + kButtonGap;
  }
  spec.items = std::span<const DialogItemSpec>(items.data(), count);

  openBoxes.push_back(&context);
  const HINSTANCE instance = owner ? static_cast<HINSTANCE>(GetWindowWord(owner, GWW_HINSTANCE)) : 0;
  const int result = RunDialog(spec, instance, owner, MessageBoxProc, PtrToLParam(&context),
                               MSGF_MESSAGEBOX);
  // Removed by address before context goes out of scope; otherwise ContextOf would read a dead
  // stack object.
  std::erase(openBoxes, &context);
  // A negative result from RunDialog is reported as 0, the same value as a forced failure.
  return result < 0 ? 0 : result;
}

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  DOZAR_TRACE(t, "MessageBox", owner, platform::trace::Text{text}, platform::trace::Text{caption},
              type);
  return t(MessageBoxUntraced(owner, text, caption, type));
}
