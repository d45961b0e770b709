// The state dump's text: the same bytes as nlohmann::json's dump(2) of a tree of the
// same values, for texts that need escaping, code page 932 and bytes that are not text.
#include "dialog_fixture.h"

#include <nlohmann/json.hpp>

#include "platform/kernel/kernel.h"
#include "platform/user/input.h"
#include "platform/user/window.h"

namespace {

using namespace dlgtest;
using platform::user::FindWindow;

// The dump as a tree of every window, serialized: what the writer must match.
nlohmann::json Described(HWND h) {
  using namespace platform::user;
  Window* w = FindWindow(h);
  nlohmann::json j;
  std::string text(static_cast<std::size_t>(GetWindowTextLength(h)) + 1, '\0');
  text.resize(static_cast<std::size_t>(GetWindowText(h, text.data(), static_cast<int>(text.size()))));
  const bool password = SameClassName(w->className, "EDIT") && (w->style & ES_PASSWORD);
  std::string stars;
  for (std::size_t i = 0; i < text.size();) {
    const int n = platform::kernel::Cp932CharLength(text.c_str() + i);
    i += static_cast<std::size_t>(n > 0 ? n : 1);
    stars += '*';
  }
  j["handle"] = h;
  j["class"] = platform::kernel::Cp932ToUtf8(w->className.c_str());
  j["id"] = w->id;
  j["text"] = password ? stars : platform::kernel::Cp932ToUtf8(text.data(), text.size());
  j["owner"] = w->owner;
  j["parent"] = w->parent;
  j["rect"] = {w->rect.left, w->rect.top, w->rect.right, w->rect.bottom};
  j["style"] = w->style;
  j["exstyle"] = w->exStyle;
  j["visible"] = IsShownOnScreen(h);
  j["enabled"] = w->enabled;
  j["checked"] = nullptr;
  j["default"] = false;
  if (SameClassName(w->className, "BUTTON")) {
    const DWORD kind = w->style & 0x0F;
    if (kind == BS_CHECKBOX || kind == BS_AUTOCHECKBOX || kind == BS_RADIOBUTTON ||
        kind == BS_3STATE || kind == BS_AUTO3STATE || kind == BS_AUTORADIOBUTTON)
      j["checked"] = SendMessage(h, BM_GETCHECK, 0, 0);
    j["default"] = (SendMessage(h, WM_GETDLGCODE, 0, 0) & DLGC_DEFPUSHBUTTON) != 0;
  }
  const DialogState* st = DialogStateOf(h);
  j["result"] = st && st->ended ? nlohmann::json(st->result) : nlohmann::json(nullptr);
  return j;
}

void AddTree(HWND h, nlohmann::json& list) {
  list.push_back(Described(h));
  for (HWND c : platform::user::ChildrenFrontToBack(h)) AddTree(c, list);
}

std::string TreeDump() {
  nlohmann::json j;
  j["clock"] = timeGetTime();
  const POINT p = platform::user::CursorPosition();
  j["cursor"] = {{"x", p.x}, {"y", p.y}, {"shown", platform::user::CursorShown()}};
  j["ime"] = platform::kernel::ImeState();
  j["active"] = GetActiveWindow();
  j["focus"] = GetFocus();
  j["capture"] = GetCapture();
  nlohmann::json list = nlohmann::json::array();
  for (HWND h : platform::user::ChildrenFrontToBack(0)) AddTree(h, list);
  j["windows"] = std::move(list);
  return j.dump(2) + "\n";
}

class StateDump : public Dialogs {};

TEST_F(StateDump, WritesWhatTheTreeOfItsValuesSerializesTo) {
  EXPECT_EQ(platform::user::DumpStateJson(), TreeDump());  // no window: an empty list

  static std::vector<std::pair<std::string, std::string>> dumps;  // written, tree-built
  dumps.clear();
  static const char* const kTexts[] = {
      "plain",
      "",
      "quote \" backslash \\ slash /",
      "\x01\x07\x08\x09\x0A\x0B\x0C\x0D\x1B\x1F\x7F end",     // control characters
      "\x95\x5C\x8E\xA6 \x83\x70\x83\x58 \xB1\xB2",            // 表示 パス ｱｲ: a trail byte 0x5C
      "\x80\xA0\xFD\xFE\xFF bad \x82",                         // not code page 932, a lone lead
      "\x82\xA0\x22\x5C",                                      // あ then a quote and a backslash
  };
  run.steps = {[](HWND d) {
    const HWND top = CreateWindowEx(0, "STATIC", "\x1F" "\x95\x5C", WS_POPUP | WS_VISIBLE, -40, -7,
                                    30, 20, d, 0, 0, nullptr);
    CheckDlgButton(d, 20, 1);
    for (const char* text : kTexts) {
      SetWindowText(d, text);
      SetDlgItemText(d, 11, text);  // a radio button
      SetDlgItemText(d, 20, text);  // a check box
      SetWindowText(top, text);
      const HWND edit = CreateWindowEx(0, "EDIT", text, WS_CHILD | WS_VISIBLE | ES_PASSWORD, 1, 1,
                                       50, 12, d, 40, 0, nullptr);
      dumps.emplace_back(platform::user::DumpStateJson(), TreeDump());
      DestroyWindow(edit);
    }
    SetFocus(GetDlgItem(d, 2));  // Cancel shows as the default now
    EndDialog(d, -12345);        // the result shows until the dialog is gone
    dumps.emplace_back(platform::user::DumpStateJson(), TreeDump());
    DestroyWindow(top);
  }};
  ASSERT_EQ(Open(kRadioDialog), -12345);
  ASSERT_EQ(dumps.size(), std::size(kTexts) + 1);
  for (const auto& [written, tree] : dumps) EXPECT_EQ(written, tree);
  // The cases show what they are meant to: escapes, converted and replaced bytes, masks.
  const std::string all = dumps[0].first + dumps[3].first + dumps[4].first + dumps[5].first + dumps.back().first;
  for (const char* part : {"\\u0001\\u0007\\b\\t\\n\\u000b\\f\\r\\u001b\\u001f\x7f end",
                           "\xE8\xA1\xA8\xE7\xA4\xBA", "\xEF\xBF\xBD", "\"text\": \"*****\"",
                           "\"result\": -12345", "\"checked\": 1", "-40", "\"default\": true"})
    EXPECT_NE(all.find(part), std::string::npos) << part;
}

// A window asked by the dump may make a dump of its own (its procedure may run a message
// loop): the outer dump still shows every window as it stood.
WNDPROC buttonProc = nullptr;
std::string nested;
bool nesting = false;
LRESULT CALLBACK DumpingButton(HWND h, UINT m, WPARAM w, LPARAM l) {
  if (m == WM_GETDLGCODE && !nesting && nested.empty()) {
    nesting = true;
    nested = platform::user::DumpStateJson();
    nesting = false;
  }
  return CallWindowProc(buttonProc, h, m, w, l);
}

TEST_F(StateDump, ADumpMadeWhileAWindowIsAskedLeavesTheOuterOneWhole) {
  static std::pair<std::string, std::string> outer;
  nested.clear();
  run.steps = {[](HWND d) {
    SetDlgItemText(d, 20, "check \x95\x5C");  // after the asked button: its text is read later
    buttonProc = platform::user::LongToProcedure(SetWindowLong(
        GetDlgItem(d, 1), GWL_WNDPROC, platform::user::ProcedureToLong(&DumpingButton)));
    outer.first = platform::user::DumpStateJson();
    nested.clear();
    outer.second = TreeDump();
    EndDialog(d, 1);
  }};
  ASSERT_EQ(Open(kRadioDialog), 1);
  EXPECT_FALSE(nested.empty());
  EXPECT_EQ(outer.first, outer.second);
}

// Into the caller's room: the same text, nothing left of what it held before.
TEST_F(StateDump, WritesIntoTheCallersRoom) {
  std::string room(5000, 'x');
  platform::user::DumpStateJson(room);
  EXPECT_EQ(room, platform::user::DumpStateJson());
}

}  // namespace
