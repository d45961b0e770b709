// Windows: the handle table, creation and destruction, geometry, z-order, window
// words and text.
#include "platform/user/window.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <span>

#include "platform/driver/driver.h"
#include "platform/gdi/gdi.h"
#include "platform/kernel/fault.h"
#include "platform/kernel/secret.h"
#include "platform/user/activation.h"
#include "platform/user/dialog.h"
#include "platform/user/input.h"
#include "platform/user/menu.h"
#include "platform/user/message_queue.h"
#include "platform/user/paint.h"
#include "platform/user/spare_pool.h"
#include "platform/user/timer.h"
#include "platform/user/user.h"
#include "platform/user/window_class.h"
#include "platform/kernel/trace.h"

namespace platform::user {
namespace {

// Handles start above the SetWindowPos markers (HWND_BOTTOM is 1) and below the
// HWND_NOTOPMOST/HWND_TOPMOST ones; they are reused only after the range wrapped.
constexpr HWND kFirstHandle = 0x0020;
constexpr HWND kLastHandle = 0xFFEF;

}  // namespace

// Indexed by handle, a null slot meaning no such window. The slots own the live records; the pool
// in WindowTable owns the waiting ones.
std::vector<std::unique_ptr<Window>> detail::windowSlots;

namespace {

// The records by handle: a lookup is an index, as every message and paint makes many.
// The records of destroyed windows wait in a pool for the next ones, emptied but with
// the room of their class name, text, child list and window words.
class WindowTable {
 public:
  WindowTable() {
    spare_.Fill(kSpareAtStart, [] { return new Window; }, [] {
      // Room for what most windows hold: once every record has had its largest, the
      // pool takes nothing more from the heap.
      Room room;
      room.className.reserve(kClassNameRoom);
      room.text.reserve(kTextRoom);
      room.children.reserve(kChildRoom);
      room.extra.reserve(kExtraRoom);
      return room;
    });
  }
  WindowTable(const WindowTable&) = delete;
  WindowTable& operator=(const WindowTable&) = delete;
  // The pool holds bare pointers, so the waiting records have to be deleted here. Live records go
  // with the unique_ptrs in the slots.
  ~WindowTable() {
    spare_.Drain([](void* w) { delete static_cast<Window*>(w); });
  }

  // Slots below kFirstHandle are never filled, so handle 0 gives null like any unknown handle.
  // Callers rely on that when they look up the parent of a top-level window.
  Window* Find(HWND h) const { return h < slots_.size() ? slots_[h].get() : nullptr; }
  bool Contains(HWND h) const { return Find(h) != nullptr; }
  std::unique_ptr<Window> Make() {
    // A waiting record was already made anew by Recycle, so its other members have their initial
    // values and just the four containers need their room back.
    void* block = spare_.TakeWith([](void* b, Room& room) {
      Window& w = *static_cast<Window*>(b);
      w.className = std::move(room.className);
      w.text = std::move(room.text);
      w.children = std::move(room.children);
      w.extra = std::move(room.extra);
    });
    if (block == nullptr) return std::make_unique<Window>();
    return std::unique_ptr<Window>(static_cast<Window*>(block));
  }
  void Put(HWND h, std::unique_ptr<Window> w) {
    // Growing the vector moves the unique_ptrs but not the records, so a Window pointer taken
    // earlier stays good.
    if (h >= slots_.size()) slots_.resize(static_cast<std::size_t>(h) + 1);
    if (!slots_[h]) ++live_;
    slots_[h] = std::move(w);
  }
  void Erase(HWND h) {
    if (h >= slots_.size() || !slots_[h]) return;
    // Moving the record out leaves the slot null, so Find no longer knows the handle.
    Recycle(std::move(slots_[h]));
    --live_;
  }
  void Clear() {
    for (auto& slot : slots_)
      if (slot) Recycle(std::move(slot));
    slots_.clear();
    live_ = 0;
  }
  int Live() const { return live_; }

 private:
  // What a record had on the heap, emptied, for the next one.
  struct Room {
    std::string className, text;
    std::vector<HWND> children;
    std::vector<std::uint8_t> extra;
  };

  // Back to a fresh record's values; the room of its containers waits beside it, in
  // its slot of the pool. The text is wiped first: its room stays in use, and a window's
  // text may have been typed.
  void Recycle(std::unique_ptr<Window> w) {
    // Done before the check for a full pool, so that the text is wiped also when the record goes
    // back to the heap.
    kernel::WipeString(w->text);
    // With the pool full, w still owns the record and frees it on return.
    if (spare_.Full()) return;
    // From here the pool owns the record. KeepWith cannot refuse it, since Full was asked just
    // above.
    Window* record = w.release();
    spare_.KeepWith(record, [record](Room& room) {
      // The containers must be moved out before the record is destroyed, or their room would go
      // with it.
      room.className = std::move(record->className);
      room.text = std::move(record->text);
      room.children = std::move(record->children);
      room.extra = std::move(record->extra);
      // Made anew in place: cheaper than a fresh record assigned over it.
      std::destroy_at(record);
      std::construct_at(record);
      room.className.clear();
      room.children.clear();
      room.extra.clear();
      // An unusually large one goes back to the heap.
      if (room.className.capacity() > 4 * kClassNameRoom) std::string().swap(room.className);
      // Clearing keeps the capacity, so swapping with an empty string is what gives the room back.
      // The limit for text is 4 * 256 = 1024 bytes.
      if (room.text.capacity() > 4 * kTextRoom) std::string().swap(room.text);
      if (room.children.capacity() > 4 * kChildRoom) std::vector<HWND>().swap(room.children);
      if (room.extra.capacity() > 4 * kExtraRoom) std::vector<std::uint8_t>().swap(room.extra);
    });
  }

  // A record comes back after 64 others went behind it; the first 64 more alive at
  // once than that are made at the start.
  static constexpr std::size_t kSpareAtStart = 128;
  static constexpr std::size_t kClassNameRoom = 32, kTextRoom = 256, kChildRoom = 32, kExtraRoom = 32;
  std::vector<std::unique_ptr<Window>>& slots_ = detail::windowSlots;
  SparePool<64, 256, Room> spare_{sizeof(Window)};
  int live_ = 0;
};
WindowTable windows;
// Oldest first, children included; AllWindows hands it out.
std::vector<HWND> creationOrder;
std::vector<HWND> topLevels;  // front to back
HWND nextHandle = kFirstHandle;

HWND NewHandle() {
  // One try for each handle in the range, 65488 in all. The result is 0 when every one is taken.
  for (int tries = 0; tries <= kLastHandle - kFirstHandle; ++tries) {
    HWND h = nextHandle;
    nextHandle = nextHandle >= kLastHandle ? kFirstHandle : static_cast<HWND>(nextHandle + 1);
    if (!windows.Contains(h)) return h;
  }
  return 0;
}

std::int16_t Clamp16(int v) { return static_cast<std::int16_t>(std::clamp(v, -32768, 32767)); }

// The depth limit ends the walk even if the owners formed a ring. An owner that no longer exists
// ends it as not topmost.
bool EffectiveTopmost(HWND h) {
  // An owned window rides with its owner, so a topmost owner's dialogs stay above it.
  for (int depth = 0; h != 0 && depth < 64; ++depth) {
    const Window* w = FindWindow(h);
    if (w == nullptr) return false;
    if (w->exStyle & WS_EX_TOPMOST) return true;
    h = w->owner;
  }
  return false;
}

int IndexOf(const std::vector<HWND>& list, HWND h) {
  auto it = std::find(list.begin(), list.end(), h);
  return it == list.end() ? -1 : static_cast<int>(it - list.begin());
}

// Topmost windows first, and every owned window in front of its owner.
void NormalizeTopLevels() {
  // A stable partition in place (std::stable_partition takes a buffer from the heap).
  std::size_t front = 0;
  // Topmost windows are rotated forward one at a time, which keeps the order within both groups:
  // A, T1, B, T2 becomes T1, A, B, T2 and then T1, T2, A, B.
  for (std::size_t i = 0; i < topLevels.size(); ++i) {
    if (!EffectiveTopmost(topLevels[i])) continue;
    std::rotate(topLevels.begin() + static_cast<std::ptrdiff_t>(front),
                topLevels.begin() + static_cast<std::ptrdiff_t>(i),
                topLevels.begin() + static_cast<std::ptrdiff_t>(i) + 1);
    ++front;
  }
  const int n = static_cast<int>(topLevels.size());
  // Each pass moves one window and starts over, as the move shifts the indices. The bound on the
  // passes ends the loop even if owners formed a ring.
  for (int pass = 0; pass < n * n + 1; ++pass) {
    bool moved = false;
    for (int i = 0; i < n && !moved; ++i) {
      const Window* w = FindWindow(topLevels[i]);
      if (w == nullptr || w->owner == 0) continue;
      int j = IndexOf(topLevels, w->owner);
      if (j >= 0 && j < i) {
        // The owned window takes its owner's place and pushes it back by one: O, X, D with D owned
        // by O becomes D, O, X. Erasing at i leaves j valid because j is smaller.
        HWND h = topLevels[i];
        topLevels.erase(topLevels.begin() + i);
        topLevels.insert(topLevels.begin() + j, h);
        moved = true;
      }
    }
    if (!moved) break;
  }
  // The graphics layer has its own copy of the order, so it must hear of every reordering.
  gdi::SetTopLevelOrder(topLevels);
}

// The list that holds this window among its siblings, front to back. Null when the parent's record
// is gone.
std::vector<HWND>* SiblingList(const Window& w) {
  if (w.parent == 0) return &topLevels;
  Window* p = FindWindow(w.parent);
  return p ? &p->children : nullptr;
}

// Rectangles are kept in screen coordinates, also for children, so moving a window means moving
// everything inside it.
void OffsetTree(Window& w, int dx, int dy) {
  w.rect.left = Clamp16(w.rect.left + dx);
  w.rect.right = Clamp16(w.rect.right + dx);
  w.rect.top = Clamp16(w.rect.top + dy);
  w.rect.bottom = Clamp16(w.rect.bottom + dy);
  for (HWND c : w.children)
    if (Window* cw = FindWindow(c)) OffsetTree(*cw, dx, dy);
}

// What the client areas of a window's ancestors leave of the screen.
RECT AncestorClip(const Window& w) {
  // Starts as the whole coordinate range, which is also the answer for a top-level window, as the
  // loop then finds no parent.
  RECT clip{-32768, -32768, 32767, 32767};
  const Window* p = FindWindow(w.parent);
  for (int depth = 0; p != nullptr && depth < 256; ++depth) {
    const RECT c = ClientRectOnScreen(*p);
    IntersectRect(&clip, &clip, &c);
    p = FindWindow(p->parent);
  }
  return clip;
}

void PushTree(const Window& w, HWND top, bool shown, const RECT& clip) {
  gdi::WindowGeometry g;
  g.topLevel = top;
  // Handed down as shown for the children, so a visible child of a hidden window counts as hidden.
  g.visible = shown && w.visible;
  g.windowRect = w.rect;
  g.clientRect = ClientRectOnScreen(w);
  // A top-level window may draw over its whole rectangle, frame included; a child is held to what
  // its ancestors' client areas leave.
  g.clip = w.parent == 0 ? w.rect : clip;
  gdi::SetWindowGeometry(w.handle, g);
  RECT inner{};
  // The clip narrows on the way down: a client area 0..100 under a clip of 0..80 leaves 0..80 for
  // the children.
  IntersectRect(&inner, &clip, &g.clientRect);
  if (w.parent == 0) inner = g.clientRect;
  for (HWND c : w.children)
    if (const Window* cw = FindWindow(c)) PushTree(*cw, top, g.visible, inner);
}

// The graphics layer keeps its own copy of every window's geometry: pushed for a
// window and everything inside it whenever any of it may have changed, before the
// window is told (its handlers may draw at once).
void PushGeometry(HWND h) {
  const Window* w = FindWindow(h);
  if (w == nullptr) return;
  const Window* p = FindWindow(w->parent);
  // PushTree looks downwards only, so what the ancestors contribute, visibility and clip, is
  // worked out here first.
  PushTree(*w, TopLevelOf(h), p == nullptr || IsShownOnScreen(w->parent), AncestorClip(*w));
}

// The whole tree is marked before any message goes out. Handlers can then neither destroy part of
// it a second time nor create children in it, since DestroyWindow and CreateWindowEx check the
// flag.
void MarkTreeDestroying(Window& w) {
  w.destroying = true;
  for (HWND c : w.children)
    if (Window* cw = FindWindow(c)) MarkTreeDestroying(*cw);
}

// WM_DESTROY goes to the parent before its children, as the platform does.
void SendDestroyTree(HWND h) {
  SendMessage(h, WM_DESTROY, 0, 0);
  if (Window* w = FindWindow(h)) {
    // A copy, because the handlers called on the way may change the child list.
    const WindowList kids(w->children.data(), w->children.data() + w->children.size());
    for (HWND c : kids) SendDestroyTree(c);
  }
}

// WM_NCDESTROY after the children are gone, then the record itself.
void FreeTree(HWND h) {
  Window* w = FindWindow(h);
  if (w == nullptr) return;
  // A copy is needed here, as each FreeTree below erases its window from this very list.
  const WindowList kids(w->children.data(), w->children.data() + w->children.size());
  for (HWND c : kids) FreeTree(c);
  SendMessage(h, WM_NCDESTROY, 0, 0);
  // Follows the last message to the window, so that timers and queued messages set by its handlers
  // go too. A leftover could otherwise reach a later window with the same handle.
  KillWindowTimers(h);
  DropMessagesFor(h);
  ForgetSystemMenu(h);
  gdi::WindowDestroyed(h);
  // Looked up again, since the WM_NCDESTROY handler may have changed the tables.
  w = FindWindow(h);
  if (w == nullptr) return;
  // Must come before the record is erased, because the record names the parent whose list is
  // meant.
  if (auto* list = SiblingList(*w)) std::erase(*list, h);
  if (w->parent == 0) gdi::SetTopLevelOrder(topLevels);
  std::erase(creationOrder, h);
  windows.Erase(h);
}

// Directly owned windows only. Those further down go when DestroyWindow is called for each of
// these.
WindowList OwnedBy(HWND owner) {
  WindowList out;
  for (HWND h : topLevels)
    if (const Window* w = FindWindow(h); w && w->owner == owner) out.push_back(h);
  return out;
}

// The driver holds the keyboard and pointer while a topmost window covers the whole
// screen: the saver's lock then belongs to us alone.
bool exclusive = false;
void UpdateExclusive() {
  bool now = false;
  RECT screen{0, 0, Clamp16(GetSystemMetrics(SM_CXSCREEN)), Clamp16(GetSystemMetrics(SM_CYSCREEN))};
  for (HWND t : topLevels) {
    const Window* w = FindWindow(t);
    if (w == nullptr || !w->visible || w->destroying || !EffectiveTopmost(t)) continue;
    RECT covered{};
    // The union equals the window's own rectangle just when the screen lies inside it. On a 640 x
    // 480 screen a window from -2 to 642 passes, while one ending at 639 makes the union wider and
    // fails.
    if (UnionRect(&covered, &w->rect, &screen) && EqualRect(&covered, &w->rect)) now = true;
  }
  // The driver is told of changes only, though this runs after nearly every change of geometry.
  if (now == exclusive) return;
  exclusive = now;
  if (const auto* d = driver::CurrentOrNull()) d->setExclusive(now);
}

// What a window stopped covering is repainted, and only that: in its parent (whose
// children there follow), or for a top-level window in the windows behind it.
struct Uncovering {
  HWND parent = 0;
  WindowList behind;
};

// When a window is to be destroyed, this must be asked beforehand: its parent and its place in the
// order are lost with the record.
Uncovering WhatIsBehind(HWND h) {
  Uncovering u;
  const Window* w = FindWindow(h);
  if (w == nullptr) return u;
  u.parent = w->parent;
  if (u.parent == 0) {
    const int i = IndexOf(topLevels, h);
    // The list runs front to back, so the windows behind are those after it.
    if (i >= 0) u.behind = WindowList(topLevels.data() + i + 1, topLevels.data() + topLevels.size());
  }
  return u;
}

void Uncover(const Uncovering& u, std::span<const RECT> areas) {
  for (const RECT& area : areas) {
    if (u.parent != 0) {
      const Window* p = FindWindow(u.parent);
      // Nothing of a hidden parent is on the screen, so there is nothing to repaint.
      if (p == nullptr || !IsShownOnScreen(u.parent)) return;
      const RECT pc = ClientRectOnScreen(*p);
      RECT local = area;
      // The areas are in screen coordinates and InvalidateRect wants client ones: with the
      // parent's client area starting at 100, a left edge of 120 becomes 20.
      OffsetRect(&local, -pc.left, -pc.top);
      InvalidateRect(u.parent, &local, TRUE);
    } else {
      for (HWND b : u.behind) InvalidateUncovered(b, area);
    }
  }
}

// Run after a change of place, visibility or order. When h is gone the push does nothing, but the
// other two steps still take the new state into account.
void GeometryChanged(HWND h) {
  PushGeometry(h);
  UpdateExclusive();
  CheckWindowUnderCursor();
}

}  // namespace

bool IsModalFrame(const Window& w) {
  if (w.exStyle & WS_EX_DLGMODALFRAME) return true;
  // DS_MODALFRAME is a dialog style bit; elsewhere the low word belongs to the class.
  return w.builtin == BuiltinClass::Dialog && (w.style & DS_MODALFRAME);
}

// Returns a copy, so that a caller may send messages during the walk while windows come and go. An
// unknown parent gives an empty list.
WindowList ChildrenFrontToBack(HWND parent) {
  const std::vector<HWND>* list = &topLevels;
  if (parent != 0) {
    const Window* w = FindWindow(parent);
    if (!w) return {};
    list = &w->children;
  }
  return WindowList(list->data(), list->data() + list->size());
}

// A top-level window is its own answer. The result is 0 for an unknown handle, or when the chain
// is broken or 256 deep.
HWND TopLevelOf(HWND window) {
  for (int depth = 0; depth < 256; ++depth) {
    const Window* w = FindWindow(window);
    if (w == nullptr) return 0;
    if (w->parent == 0) return window;
    window = w->parent;
  }
  return 0;
}

// The window and every ancestor must be visible; w->visible alone says nothing about a hidden
// parent.
bool IsShownOnScreen(HWND window) {
  for (int depth = 0; depth < 256; ++depth) {
    const Window* w = FindWindow(window);
    if (w == nullptr || !w->visible) return false;
    if (w->parent == 0) return true;
    window = w->parent;
  }
  return false;
}

// Unlike IsWindowEnabled, which reads the window's own flag, this wants every ancestor enabled as
// well.
bool IsEnabledInTree(HWND window) {
  for (int depth = 0; depth < 256; ++depth) {
    const Window* w = FindWindow(window);
    if (w == nullptr || !w->enabled) return false;
    if (w->parent == 0) return true;
    window = w->parent;
  }
  return false;
}

const std::vector<HWND>& AllWindows() { return creationOrder; }

RECT InsetsForStyle(const Window& w) {
  int frame = 0;
  // WS_CAPTION is made of two bits, WS_BORDER and WS_DLGFRAME, so the masked value equals
  // WS_DLGFRAME only when the border bit is off.
  if (IsModalFrame(w) || (w.style & WS_CAPTION) == WS_DLGFRAME)
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (w.style & WS_THICKFRAME)
    frame = GetSystemMetrics(SM_CXDLGFRAME);
  else if (w.style & WS_BORDER)
    frame = GetSystemMetrics(SM_CXBORDER);
  // Both bits must be set; a plain test for nonzero would give every bordered window a caption.
  int caption = (w.style & WS_CAPTION) == WS_CAPTION ? GetSystemMetrics(SM_CYCAPTION) : 0;
  // The caption adds to the top alone: a frame of 3 and a caption of 19 would give 3, 22, 3, 3.
  return RECT{Clamp16(frame), Clamp16(frame + caption), Clamp16(frame), Clamp16(frame)};
}

void BringToFront(HWND h) {
  Window* w = FindWindow(h);
  if (w == nullptr) return;
  auto* list = SiblingList(*w);
  if (list == nullptr) return;
  std::erase(*list, h);
  list->insert(list->begin(), h);
  // Being first in the list is not final: NormalizeTopLevels puts an ordinary window behind the
  // topmost ones and behind the windows it owns.
  if (w->parent == 0) NormalizeTopLevels();
}

// No window is sent a message; the records go straight back to the pool and handles start again
// from kFirstHandle.
void ResetWindows() {
  exclusive = false;
  PaintMayBeDue();
  gdi::ForgetWindows();
  windows.Clear();
  creationOrder.clear();
  topLevels.clear();
  nextHandle = kFirstHandle;
}

// ---------------------------------------------------------------- user.h
bool QueryWindow(HWND window, WindowGeometry& out) {
  const Window* w = FindWindow(window);
  if (w == nullptr) return false;
  out.topLevel = TopLevelOf(window);
  out.visible = IsShownOnScreen(window);
  out.windowRect = w->rect;
  out.clientRect = ClientRectOnScreen(*w);
  out.clip = w->parent == 0 ? w->rect : AncestorClip(*w);
  return true;
}

std::vector<HWND> TopLevelWindowsFrontToBack() { return topLevels; }

const std::vector<HWND>& TopLevelsInOrder() { return topLevels; }

int LiveWindowCount() { return windows.Live(); }

}  // namespace platform::user

using platform::user::FindWindow;
using platform::user::Window;

// The record enters the table and the lists before the first message, so the handlers can already
// use the handle. They may also destroy the window, which is why it is looked up again after
// messages and 0 is returned when it went.
static HWND CreateWindowExUntraced(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
  using namespace platform::user;
  if (platform::fault::ShouldFail(platform::fault::Call::CreateWindowEx)) return 0;
  if (className == nullptr) return 0;
  const WindowClass* cls =
      IS_INTRESOURCE(className)
          ? FindClassByAtom(static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className)))
          : FindClass(className);
  if (cls == nullptr) return 0;

  Window* parentWindow = nullptr;
  HWND owner = 0;
  if (style & WS_CHILD) {
    parentWindow = FindWindow(parent);
    // A window on its way out takes no new children.
    if (parentWindow == nullptr || parentWindow->destroying) return 0;
  } else if (parent != 0) {
    owner = TopLevelOf(parent);  // the owner of a top-level window is always top-level
    if (owner == 0) return 0;
  }
  HWND h = NewHandle();
  if (h == 0) return 0;

  auto record = windows.Make();
  Window& w = *record;
  w.handle = h;
  w.className = cls->name;
  w.builtin = BuiltinClassOf(w.className);
  // What the class says is copied into the record, so cls is not needed once messages start to run
  // module code.
  w.classStyle = cls->style;
  w.classCursor = cls->cursor;
  w.classBrush = cls->background;
  w.proc = cls->proc;
  w.instance = instance;
  w.extra.assign(static_cast<std::size_t>(cls->wndExtra), 0);
  w.text = (title != nullptr && !IS_INTRESOURCE(title)) ? title : "";
  w.style = style & ~WS_VISIBLE;  // shown below, once created
  w.exStyle = exStyle;
  w.enabled = !(style & WS_DISABLED);
  w.owner = owner;
  w.parent = parentWindow ? parent : 0;
  // For a child the menu argument carries the control id; a top-level window gets id 0.
  w.id = parentWindow ? static_cast<int>(menu) : 0;
  int ox = 0, oy = 0;
  if (parentWindow) {
    RECT pc = ClientRectOnScreen(*parentWindow);
    ox = pc.left;
    oy = pc.top;
  }
  // A negative size counts as 0, so the right and bottom edges never lie before the left and top
  // ones.
  width = std::max(0, width);
  height = std::max(0, height);
  // A child's position is relative to the parent's client area: with that at 100, x 10 and width
  // 50 give 110..160 on the screen.
  w.rect = RECT{Clamp16(ox + x), Clamp16(oy + y), Clamp16(ox + x + width),
                Clamp16(oy + y + height)};
  // Needs style, exStyle and builtin, so those must be set first.
  w.insets = InsetsForStyle(w);

  windows.Put(h, std::move(record));
  creationOrder.push_back(h);
  if (parentWindow) {
    // A new child goes behind its siblings, while a new top-level window goes to the front. Put
    // may have enlarged the table, but parentWindow points at the record itself, which did not
    // move.
    parentWindow->children.push_back(h);
  } else {
    topLevels.insert(topLevels.begin(), h);
    NormalizeTopLevels();
  }
  PushGeometry(h);

  // Lives on this stack frame, so a handler may use the pointer during the two creation messages
  // but must not keep it.
  CREATESTRUCT cs{};
  cs.lpCreateParams = param;
  cs.hInstance = instance;
  cs.hMenu = menu;
  cs.hwndParent = parent;
  cs.cy = Clamp16(height);
  cs.cx = Clamp16(width);
  cs.y = Clamp16(y);
  cs.x = Clamp16(x);
  cs.style = static_cast<LONG>(style);
  cs.lpszName = title;
  cs.lpszClass = className;
  cs.dwExStyle = exStyle;

  // A zero answer refuses the window, as does -1 from WM_CREATE below. Either way it is destroyed
  // in the normal manner, destroy messages included.
  if (!SendMessage(h, WM_NCCREATE, 0, PtrToLParam(&cs))) {
    DestroyWindow(h);
    return 0;
  }
  if (FindWindow(h) == nullptr) return 0;
  if (SendMessage(h, WM_CREATE, 0, PtrToLParam(&cs)) == -1) {
    DestroyWindow(h);
    return 0;
  }
  Window* created = FindWindow(h);
  if (created == nullptr || created->destroying) return 0;
  // WM_SIZE carries the size of the client area, and WM_MOVE its corner relative to the parent's
  // client area, not those of the whole window.
  RECT client = ClientRectOnScreen(*created);
  SendMessage(h, WM_SIZE, 0,
              MAKELPARAM(static_cast<WORD>(client.right - client.left),
                         static_cast<WORD>(client.bottom - client.top)));
  SendMessage(h, WM_MOVE, 0,
              MAKELPARAM(static_cast<WORD>(client.left - ox), static_cast<WORD>(client.top - oy)));
  if (FindWindow(h) == nullptr) return 0;
  PushGeometry(h);
  // Tests the caller's style, since WS_VISIBLE was taken out of the record's.
  if (style & WS_VISIBLE) ShowWindow(h, SW_SHOW);
  return FindWindow(h) ? h : 0;
}

HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param) {
  return CreateWindowEx(0, className, title, style, x, y, width, height, parent, menu, instance,
                        param);
}

static BOOL DestroyWindowUntraced(HWND window) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr || w->destroying) return FALSE;
  // Owned windows go first, as the platform does.
  if (w->parent == 0)
    for (HWND owned : OwnedBy(window)) DestroyWindow(owned);
  // Destroying the owned windows ran their handlers, which may have destroyed this one too.
  w = FindWindow(window);
  if (w == nullptr || w->destroying) return FALSE;
  MarkTreeDestroying(*w);
  // These three are taken while the window is still shown and in the lists; after FreeTree nobody
  // could tell what it covered.
  bool wasShown = IsShownOnScreen(window);
  const RECT covered = w->rect;
  const Uncovering uncovering = WhatIsBehind(window);
  // Activation leaves while the window still exists. That may run handlers, hence the new lookup
  // below.
  MoveActivationOff(window);
  if ((w = FindWindow(window)) != nullptr) {
    // Hidden, and the graphics layer told so, before the first WM_DESTROY goes out.
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    PushGeometry(window);
  }
  SendDestroyTree(window);
  FreeTree(window);
  if (wasShown) {
    // Comes last, when the window no longer stands in any list, so the repaint concerns only what
    // lies behind it.
    Uncover(uncovering, std::span(&covered, 1));
    UpdateExclusive();
    CheckWindowUnderCursor();
  }
  return TRUE;
}

// Returns whether the window was visible before the call, not whether the call worked.
static BOOL ShowWindowUntraced(HWND window, int command) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  bool wasVisible = w->visible;
  if (command == SW_HIDE) {
    if (!wasVisible) return FALSE;
    SendMessage(window, WM_SHOWWINDOW, FALSE, 0);
    MoveActivationOff(window);
    if ((w = FindWindow(window)) == nullptr) return TRUE;
    // Asked before the flag is cleared. It is false under a hidden parent, where hiding the window
    // uncovers nothing.
    const bool wasShown = IsShownOnScreen(window);
    w->visible = false;
    w->style &= ~WS_VISIBLE;
    const RECT covered = w->rect;
    if (wasShown) Uncover(WhatIsBehind(window), std::span(&covered, 1));
    GeometryChanged(window);
    return TRUE;
  }
  if (!wasVisible) {
    SendMessage(window, WM_SHOWWINDOW, TRUE, 0);
    if ((w = FindWindow(window)) == nullptr) return FALSE;
    w->visible = true;
    w->style |= WS_VISIBLE;
    PaintMayBeDue();
    // Nothing of the window can be relied on to be on the screen yet, so all of it is invalidated,
    // children included.
    InvalidateTree(window);
    GeometryChanged(window);
  }
  bool activate = command != SW_SHOWNOACTIVATE && command != SW_SHOWNA &&
                  command != SW_SHOWMINNOACTIVE;
  // Children are neither raised nor activated by showing them. A top-level window is, even when it
  // was visible already, unless the command says otherwise.
  if ((w = FindWindow(window)) != nullptr && w->parent == 0) {
    if (activate) {
      BringToFront(window);
      ActivateWindow(window, false);
    }
  }
  return wasVisible ? TRUE : FALSE;
}

BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  bool changed = false;
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    int ox = 0, oy = 0;
    if (const Window* p = FindWindow(w->parent)) {
      RECT pc = ClientRectOnScreen(*p);
      ox = pc.left;
      oy = pc.top;
    }
    // The position is relative to the parent's client area; for a top-level window ox and oy are
    // 0.
    int left = (flags & SWP_NOMOVE) ? w->rect.left : ox + x;
    int top = (flags & SWP_NOMOVE) ? w->rect.top : oy + y;
    int width = (flags & SWP_NOSIZE) ? w->rect.right - w->rect.left : std::max(0, cx);
    int height = (flags & SWP_NOSIZE) ? w->rect.bottom - w->rect.top : std::max(0, cy);
    bool moved = left != w->rect.left || top != w->rect.top;
    bool sized = width != w->rect.right - w->rect.left || height != w->rect.bottom - w->rect.top;
    // Kept for RectMinus below, since the moves that follow change the rectangle in place.
    const RECT before = w->rect;
    const bool wasShown = IsShownOnScreen(window);
    // The move comes first and takes the children along; the size then changes this window's right
    // and bottom only. From 10..60, a move to 30 with width 80 gives 30..80 and then 30..110.
    if (moved) OffsetTree(*w, left - w->rect.left, top - w->rect.top);
    if (sized) {
      w->rect.right = Clamp16(w->rect.left + width);
      w->rect.bottom = Clamp16(w->rect.top + height);
    }
    if (moved || sized) {
      changed = true;
      PushGeometry(window);
      // Read before the messages, because w may no longer be valid after the first of them.
      RECT client = ClientRectOnScreen(*w);
      if (sized)
        SendMessage(window, WM_SIZE, 0,
                    MAKELPARAM(static_cast<WORD>(client.right - client.left),
                               static_cast<WORD>(client.bottom - client.top)));
      if (moved)
        SendMessage(window, WM_MOVE, 0,
                    MAKELPARAM(static_cast<WORD>(client.left - ox),
                               static_cast<WORD>(client.top - oy)));
      if (!(flags & SWP_NOREDRAW)) {
        InvalidateTree(window);
        if (Window* again = FindWindow(window); again && wasShown)
          Uncover(WhatIsBehind(window), RectMinus(before, again->rect));
      }
    }
  }
  if ((w = FindWindow(window)) == nullptr) return FALSE;
  if (!(flags & SWP_NOZORDER)) {
    auto* list = SiblingList(*w);
    if (after == HWND_TOPMOST && w->parent == 0) {
      w->exStyle |= WS_EX_TOPMOST;
      BringToFront(window);
    } else if (after == HWND_NOTOPMOST && w->parent == 0) {
      // The window loses its topmost bit and goes to the front of the ordinary windows.
      w->exStyle &= ~WS_EX_TOPMOST;
      BringToFront(window);
    } else if (after == HWND_TOP) {
      BringToFront(window);
    } else if (list != nullptr) {
      std::erase(*list, window);
      // The window was taken out first, so the index fits the shortened list. In A, B, C, putting
      // A after C leaves B, C, finds C at 1 and inserts at 2: B, C, A. HWND_BOTTOM and an unknown
      // handle go to the back.
      int at = after == HWND_BOTTOM ? -1 : IndexOf(*list, after);
      if (at < 0)
        list->push_back(window);
      else
        list->insert(list->begin() + at + 1, window);
      if (w->parent == 0) NormalizeTopLevels();
    }
    changed = true;
  }
  // Showing and hiding go through ShowWindow, which sends the messages and repaints. Without
  // SWP_NOACTIVATE even a plain move activates a visible top-level window.
  if (flags & SWP_SHOWWINDOW)
    ShowWindow(window, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
  else if (flags & SWP_HIDEWINDOW)
    ShowWindow(window, SW_HIDE);
  else if (!(flags & SWP_NOACTIVATE) && (w = FindWindow(window)) && w->parent == 0 && w->visible)
    ActivateWindow(window, false);
  if (changed && FindWindow(window)) GeometryChanged(window);
  return TRUE;
}

static BOOL MoveWindowUntraced(HWND window, int x, int y, int width, int height, BOOL repaint) {
  // The 0 for the window to go after has no effect, as SWP_NOZORDER leaves the order alone.
  return SetWindowPos(window, 0, x, y, width, height,
                      SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}

void GetWindowRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return;
  const Window* w = FindWindow(window);
  *rect = w ? w->rect : RECT{};
}

void GetClientRect(HWND window, LPRECT rect) {
  if (rect == nullptr) return;
  const Window* w = FindWindow(window);
  if (w == nullptr) {
    *rect = RECT{};
    return;
  }
  // The caller gets the client area in its own coordinates: the corner is 0, 0, and right and
  // bottom are its width and height.
  RECT c = platform::user::ClientRectOnScreen(*w);
  *rect = RECT{0, 0, static_cast<std::int16_t>(c.right - c.left),
               static_cast<std::int16_t>(c.bottom - c.top)};
}

void ClientToScreen(HWND window, LPPOINT point) {
  const Window* w = FindWindow(window);
  if (w == nullptr || point == nullptr) return;
  RECT c = platform::user::ClientRectOnScreen(*w);
  point->x = platform::user::Clamp16(point->x + c.left);
  point->y = platform::user::Clamp16(point->y + c.top);
}

void ScreenToClient(HWND window, LPPOINT point) {
  const Window* w = FindWindow(window);
  if (w == nullptr || point == nullptr) return;
  RECT c = platform::user::ClientRectOnScreen(*w);
  point->x = platform::user::Clamp16(point->x - c.left);
  point->y = platform::user::Clamp16(point->y - c.top);
}

namespace {
// A child that answers HTTRANSPARENT (a group box's inside) lets the point through
// to the siblings behind it.
HWND HitChild(HWND parent, POINT pt) {
  for (HWND c : platform::user::ChildrenFrontToBack(parent)) {
    const Window* w = FindWindow(c);
    if (w && w->visible && PtInRect(&w->rect, pt)) {
      // The descendants are asked before the child itself, so a control inside a transparent child
      // is still found.
      HWND deeper = HitChild(c, pt);
      if (deeper) return deeper;
      if (SendMessage(c, WM_NCHITTEST, 0, MAKELPARAM(pt.x, pt.y)) == HTTRANSPARENT) continue;
      return c;
    }
  }
  return 0;
}
}  // namespace

HWND WindowFromPoint(POINT point) {
  // Walks the live list and not a copy. That holds because the loop is left right after HitChild,
  // whose messages may change the list.
  for (HWND h : platform::user::topLevels) {
    const Window* w = FindWindow(h);
    if (w && w->visible && !w->destroying && PtInRect(&w->rect, point)) {
      const RECT client = platform::user::ClientRectOnScreen(*w);
      // A point on the frame or caption belongs to the window itself, so no child is asked.
      HWND child = PtInRect(&client, point) ? HitChild(h, point) : 0;
      return child ? child : h;
    }
  }
  return 0;
}

BOOL IsWindow(HWND window) { return FindWindow(window) != nullptr; }

BOOL IsWindowVisible(HWND window) { return platform::user::IsShownOnScreen(window); }

BOOL IsWindowEnabled(HWND window) {
  const Window* w = FindWindow(window);
  return w && w->enabled;
}

static BOOL EnableWindowUntraced(HWND window, BOOL enable) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr) return FALSE;
  bool wasDisabled = !w->enabled;
  // No change, so no WM_ENABLE. The result tells whether the window was disabled before the call.
  if (wasDisabled == !enable) return wasDisabled;
  w->enabled = enable != 0;
  if (enable)
    w->style &= ~WS_DISABLED;
  else
    w->style |= WS_DISABLED;
  if (!enable) {
    // Keys must not reach a disabled window: the focus leaves it.
    HWND focus = GetFocus();
    // The focus may also lie in a descendant, which a disabled ancestor cuts off as well.
    if (focus == window || IsChild(window, focus)) SetFocus(0);
    if (GetCapture() == window || IsChild(window, GetCapture())) ReleaseCapture();
  }
  // Nothing is repainted here: a control that looks different when disabled redraws
  // itself on WM_ENABLE.
  SendMessage(window, WM_ENABLE, enable ? TRUE : FALSE, 0);
  return wasDisabled;
}

// A window is not its own child, and ownership does not count: the walk follows parents only.
BOOL IsChild(HWND parent, HWND window) {
  const Window* w = FindWindow(window);
  for (int depth = 0; w != nullptr && w->parent != 0 && depth < 256; ++depth) {
    if (w->parent == parent) return TRUE;
    w = FindWindow(w->parent);
  }
  return FALSE;
}

HWND GetParent(HWND window) {
  const Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  // For a top-level window this is the owner, so a nonzero result does not prove that the window
  // is a child.
  return w->parent ? w->parent : w->owner;
}

HWND GetWindow(HWND window, UINT relation) {
  using namespace platform::user;
  const Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  if (relation == GW_OWNER) return w->owner;
  if (relation == GW_CHILD) return w->children.empty() ? 0 : w->children.front();
  // The siblings in place, not a copy: a walk over children asks for each next one.
  const std::vector<HWND>* list = &topLevels;
  if (w->parent != 0) {
    const Window* p = FindWindow(w->parent);
    if (p == nullptr) return 0;
    list = &p->children;
  }
  const std::vector<HWND>& siblings = *list;
  if (siblings.empty()) return 0;
  int i = IndexOf(siblings, window);
  switch (relation) {
    case GW_HWNDFIRST: return siblings.front();
    case GW_HWNDLAST: return siblings.back();
    case GW_HWNDNEXT: return (i >= 0 && i + 1 < static_cast<int>(siblings.size())) ? siblings[i + 1] : 0;
    case GW_HWNDPREV: return i > 0 ? siblings[i - 1] : 0;
    default: return 0;
  }
}

int GetDlgCtrlID(HWND window) {
  const Window* w = FindWindow(window);
  return w ? w->id : 0;
}

namespace {
template <typename T>
bool ReadExtra(const Window& w, int index, T& out) {
  // The sign is tested before the cast: -1 as an unsigned size plus 4 would wrap to 3 and pass.
  // With 4 extra bytes a LONG fits at index 0 but not at 2.
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size()) return false;
  // Copied bytewise because the index need not be aligned for T.
  std::memcpy(&out, w.extra.data() + index, sizeof(T));
  return true;
}
template <typename T>
bool WriteExtra(Window& w, int index, T value) {
  if (index < 0 || static_cast<std::size_t>(index) + sizeof(T) > w.extra.size()) return false;
  std::memcpy(w.extra.data() + index, &value, sizeof(T));
  return true;
}

// Procedures travel in 32-bit longs as small stable numbers, never as pointers.
std::vector<void*> procTable;
constexpr LONG kProcTag = 0x50000000;

LONG ProcToLong(void* proc) {
  // 0 stands for no procedure. Others are numbered from 1, so the first becomes 0x50000001, and
  // the same procedure gets the same number each time.
  if (proc == nullptr) return 0;
  for (std::size_t i = 0; i < procTable.size(); ++i)
    if (procTable[i] == proc) return kProcTag | static_cast<LONG>(i + 1);
  procTable.push_back(proc);
  return kProcTag | static_cast<LONG>(procTable.size());
}

void* LongToProc(LONG value) {
  // A value without the tag, or past the end of the table, gives null, which the callers take as a
  // sign to keep the procedure they have.
  if ((value & 0x7F000000) != kProcTag) return nullptr;
  std::size_t i = static_cast<std::size_t>(value & 0x00FFFFFF);
  return (i >= 1 && i <= procTable.size()) ? procTable[i - 1] : nullptr;
}
}  // namespace

namespace platform::user {
LONG ProcedureToLong(WNDPROC proc) { return ProcToLong(reinterpret_cast<void*>(proc)); }
WNDPROC LongToProcedure(LONG value) { return reinterpret_cast<WNDPROC>(LongToProc(value)); }
}  // namespace platform::user

WORD GetWindowWord(HWND window, int index) {
  const Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  switch (index) {
    case GWW_HINSTANCE: return w->instance;
    case GWW_HWNDPARENT: return w->parent ? w->parent : w->owner;
    case GWW_ID: return static_cast<WORD>(w->id);
    default: {
      WORD v = 0;
      return ReadExtra(*w, index, v) ? v : 0;
    }
  }
}

WORD SetWindowWord(HWND window, int index, WORD value) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  WORD old = GetWindowWord(window, index);
  switch (index) {
    case GWW_HINSTANCE: w->instance = value; break;
    case GWW_ID: w->id = value; break;
    case GWW_HWNDPARENT:
      // Only a top-level window's owner may change here, and never into a cycle.
      if (w->parent == 0) {
        HWND owner = TopLevelOf(value);
        // Climbs from the new owner through its owners and refuses when it meets the window
        // itself. If A is owned by B, making A the owner of B ends here with nothing changed.
        for (HWND o = owner; o != 0; o = FindWindow(o) ? FindWindow(o)->owner : 0)
          if (o == window) return 0;
        w->owner = owner;
        // The window may now have to stand in front of another owner.
        NormalizeTopLevels();
      }
      break;
    default:
      if (!WriteExtra(*w, index, value)) return 0;
  }
  return old;
}

LONG GetWindowLong(HWND window, int index) {
  const Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  switch (index) {
    case GWL_STYLE: return static_cast<LONG>(w->style);
    case GWL_EXSTYLE: return static_cast<LONG>(w->exStyle);
    case GWL_WNDPROC: return platform::user::ProcedureToLong(w->proc);
    default: break;
  }
  // These two indices have a special meaning only for a window with dialog state; otherwise they
  // are looked up in the extra bytes.
  if (const auto* st = platform::user::DialogStateOf(window)) {
    if (index == DWL_MSGRESULT) return st->msgResult;
    if (index == DWL_DLGPROC) return ProcToLong(reinterpret_cast<void*>(st->proc));
  }
  LONG v = 0;
  return ReadExtra(*w, index, v) ? v : 0;
}

LONG SetWindowLong(HWND window, int index, LONG value) {
  using namespace platform::user;
  Window* w = FindWindow(window);
  if (w == nullptr) return 0;
  LONG old = GetWindowLong(window, index);
  switch (index) {
    case GWL_STYLE: {
      // These two bits must agree with w->visible and w->enabled, which this call does not touch,
      // so the caller's values for them are ignored.
      DWORD keep = w->style & (WS_VISIBLE | WS_DISABLED);
      w->style = (static_cast<DWORD>(value) & ~(WS_VISIBLE | WS_DISABLED)) | keep;
      w->insets = InsetsForStyle(*w);
      PushGeometry(window);
      return old;
    }
    case GWL_EXSTYLE:
      w->exStyle = static_cast<DWORD>(value);
      // The topmost bit may have changed, and with it the place among the top-level windows.
      if (w->parent == 0) NormalizeTopLevels();
      w->insets = InsetsForStyle(*w);
      PushGeometry(window);
      return old;
    case GWL_WNDPROC:
      // Only a number made by ProcToLong is accepted; with another value the procedure stays as it
      // is and the old one is still returned.
      if (WNDPROC p = LongToProcedure(value)) w->proc = p;
      return old;
    default: break;
  }
  if (auto* st = DialogStateOf(window)) {
    if (index == DWL_MSGRESULT) {
      st->msgResult = value;
      return old;
    }
    if (index == DWL_DLGPROC) {
      if (void* p = LongToProc(value)) st->proc = reinterpret_cast<DLGPROC>(p);
      return old;
    }
  }
  return WriteExtra(*w, index, value) ? old : 0;
}

int GetWindowText(HWND window, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0 || FindWindow(window) == nullptr) return 0;
  // The window procedure supplies the text, so a control can answer in its own way. The size
  // includes the closing zero, which is why Describe in state_dump.cpp asks for the length plus
  // one.
  return static_cast<int>(SendMessage(window, WM_GETTEXT, static_cast<WPARAM>(std::min(size, 0xFFFF)),
                                      PtrToLParam(buffer)));
}

int GetWindowTextLength(HWND window) {
  if (FindWindow(window) == nullptr) return 0;
  return static_cast<int>(SendMessage(window, WM_GETTEXTLENGTH, 0, 0));
}

static void SetWindowTextUntraced(HWND window, LPCSTR text) {
  if (FindWindow(window) == nullptr) return;
  // A null text is sent as an empty one, so handlers of WM_SETTEXT get a valid string from here.
  SendMessage(window, WM_SETTEXT, 0, PtrToLParam(text ? text : ""));
}

// Calls made within the platform, such as CreateWindow or DestroyWindow for owned windows, come
// through these outer functions too, so they are traced like the module's own.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param) {
  DOZAR_TRACE(t, "CreateWindowEx", exStyle, platform::trace::Text{className},
              platform::trace::Text{title}, style, x, y, width, height, parent, menu, instance);
  return t(CreateWindowExUntraced(exStyle, className, title, style, x, y, width, height, parent,
                                  menu, instance, param));
}

BOOL DestroyWindow(HWND window) {
  DOZAR_TRACE(t, "DestroyWindow", window);
  return t(DestroyWindowUntraced(window));
}

BOOL ShowWindow(HWND window, int command) {
  DOZAR_TRACE(t, "ShowWindow", window, command);
  return t(ShowWindowUntraced(window, command));
}

BOOL EnableWindow(HWND window, BOOL enable) {
  DOZAR_TRACE(t, "EnableWindow", window, enable);
  return t(EnableWindowUntraced(window, enable));
}

void SetWindowText(HWND window, LPCSTR text) {
  DOZAR_TRACE(t, "SetWindowText", window, platform::trace::Text{text});
  SetWindowTextUntraced(window, text);
}

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  DOZAR_TRACE(t, "MoveWindow", window, x, y, width, height, repaint);
  return t(MoveWindowUntraced(window, x, y, width, height, repaint));
}
