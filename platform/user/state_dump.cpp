// The state dump: clock, cursor, input method, activation and every window.
//
// "windows" is a flat list in z-order: each top-level window front to back, each
// followed by its children in z-order (depth first), so a dialog's controls follow
// their dialog. Handles are numbers; 0 means none.
#include <nlohmann/json.hpp>

#include "platform/kernel/kernel.h"
#include "platform/kernel/secret.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/user.h"
#include "platform/user/window.h"

namespace platform::user {
namespace {

bool IsClass(const Window& w, const char* name) { return SameClassName(w.className, name); }

// A password edit shows one '*' per character, a double-byte character being one.
std::string Masked(const std::string& text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    int len = kernel::Cp932CharLength(text.c_str() + i);
    i += static_cast<std::size_t>(len > 0 ? len : 1);
    out += '*';
  }
  return out;
}

nlohmann::json Describe(HWND h) {
  Window* w = FindWindow(h);
  nlohmann::json j;
  std::string text(static_cast<std::size_t>(GetWindowTextLength(h)) + 1, '\0');
  int n = GetWindowText(h, text.data(), static_cast<int>(text.size()));
  text.resize(static_cast<std::size_t>(std::max(0, n)));
  w = FindWindow(h);
  if (w == nullptr) return nullptr;
  bool password = IsClass(*w, "EDIT") && (w->style & ES_PASSWORD);
  j["handle"] = h;
  j["class"] = kernel::Cp932ToUtf8(w->className.c_str());
  j["id"] = w->id;
  j["text"] = password ? Masked(text) : kernel::Cp932ToUtf8(text.data(), text.size());
  kernel::WipeString(text);  // it may be a password
  j["owner"] = w->owner;
  j["parent"] = w->parent;
  j["rect"] = {w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
  j["style"] = w->style;
  j["exstyle"] = w->exStyle;
  j["visible"] = IsShownOnScreen(h);
  j["enabled"] = w->enabled;
  j["checked"] = nullptr;
  j["default"] = false;
  if (IsClass(*w, "BUTTON")) {
    DWORD kind = w->style & 0x0F;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
        kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON)
      j["checked"] = SendMessage(h, BM_GETCHECK, 0, 0);
    j["default"] = (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  }
  w = FindWindow(h);
  const DialogState* st = w ? DialogStateOf(h) : nullptr;
  j["result"] = st && st->ended ? nlohmann::json(st->result) : nlohmann::json(nullptr);
  return j;
}

void AddTree(HWND h, nlohmann::json& list) {
  nlohmann::json d = Describe(h);
  if (d.is_null()) return;
  list.push_back(std::move(d));
  for (HWND c : ChildrenFrontToBack(h)) AddTree(c, list);
}

}  // namespace

std::string DumpStateJson() {
  nlohmann::json j;
  j["clock"] = timeGetTime();
  POINT p = CursorPosition();
  j["cursor"] = {{"x", p.x}, {"y", p.y}, {"shown", CursorShown()}};
  j["ime"] = kernel::ImeState();
  j["active"] = GetActiveWindow();
  j["focus"] = GetFocus();
  j["capture"] = GetCapture();
  nlohmann::json list = nlohmann::json::array();
  for (HWND h : ChildrenFrontToBack(0)) AddTree(h, list);
  j["windows"] = std::move(list);
  return j.dump(2) + "\n";
}

}  // namespace platform::user
