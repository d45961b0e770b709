#include "shell/saver_base.h"

#include <cstdint>

#include "password/prompt.h"
#include "shell/globals.h"

SaverInputStateRecord SaverInputState = {};

namespace {

// Asks the password gate; a granted close is posted so the window goes only after
// this message has been answered.
LRESULT CloseAttempt(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SaverInputState.closing == 1) return 0;
  SaverInputState.closing = 1;
  if (VerifyPasswordToClose(SaverWindow)) {
    PostMessage(hwnd, WM_CLOSE, 0, 0);
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  SaverInputState.closing = 0;
  SetFocus(hwnd);
  if (message == WM_MOUSEMOVE) SaverInputState.mouseAnchored = 0;
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// The distance from the anchor, never the message's own coordinates, decides.
LRESULT MovementTest(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (SaverInputState.mouseAnchored == 0) {
    GetCursorPos(&SaverInputState.mouseAnchor);
    SaverInputState.mouseAnchored = 1;
    return DefWindowProc(hwnd, message, wParam, lParam);
  }
  POINT p;
  GetCursorPos(&p);
  std::int16_t dx = static_cast<std::int16_t>(p.x - SaverInputState.mouseAnchor.x);
  std::int16_t dy = static_cast<std::int16_t>(p.y - SaverInputState.mouseAnchor.y);
  if (dx < 0) dx = static_cast<std::int16_t>(-dx);
  if (dy < 0) dy = static_cast<std::int16_t>(-dy);
  if (static_cast<std::int16_t>(dx + dy) > 3) return CloseAttempt(hwnd, message, wParam, lParam);
  return DefWindowProc(hwnd, message, wParam, lParam);
}

// One pixel right and up; at the right edge the cursor cannot go right, so left.
void NudgeCursor() {
  POINT p;
  GetCursorPos(&p);
  p.x = static_cast<std::int16_t>(p.x + 1);
  p.y = static_cast<std::int16_t>(p.y + 1);
  SetCursorPos(p.x, p.y);
  POINT q;
  GetCursorPos(&q);
  if (q.x != p.x && q.y != p.y) p.x = static_cast<std::int16_t>(p.x - 2);
  p.y = static_cast<std::int16_t>(p.y - 2);
  SetCursorPos(p.x, p.y);
}

}  // namespace

LRESULT SaverBaseProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_CREATE:
      SaverInputState.imeWasEnabled = static_cast<WORD>(WINNLSEnableIME(0, FALSE));
      break;
    case WM_DESTROY:
      if (SaverInputState.imeWasEnabled) WINNLSEnableIME(0, TRUE);
      PostQuitMessage(0);
      break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
      if (wParam == 0) return MovementTest(hwnd, message, wParam, lParam);
      break;
    case WM_SETCURSOR:
      SetCursor(0);
      break;
    case WM_NCACTIVATE:
      // Refusing the deactivation keeps the saver on top, except while the prompt runs.
      if (wParam == 0 && SaverInputState.closing == 0) return 0;
      break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      return CloseAttempt(hwnd, message, wParam, lParam);
    case WM_SYSCOMMAND:
      if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
      break;
    case WM_MOUSEMOVE:
      return MovementTest(hwnd, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
      NudgeCursor();
      return CloseAttempt(hwnd, message, wParam, lParam);
    default:
      break;
  }
  return DefWindowProc(hwnd, message, wParam, lParam);
}
