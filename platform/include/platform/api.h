// The Win16-shaped API: the one door between the saver module and the platform.
// Widths follow the 16-bit platform: handles, WPARAM, UINT and BOOL are 16 bits,
// LPARAM, LRESULT and DWORD 32 bits. Text is code page 932 bytes.
#pragma once

#include <cstdarg>
#include <cstdint>

// ---------------------------------------------------------------- basic types
#define FAR
#define NEAR
#define PASCAL
#define WINAPI
#define CALLBACK
#define EXPORT

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = std::uint16_t;
using BOOL = std::int16_t;
using LONG = std::int32_t;
using WPARAM = std::uint16_t;
using LPARAM = std::int32_t;
using LRESULT = std::int32_t;
using ATOM = std::uint16_t;
using COLORREF = std::uint32_t;

using HANDLE = std::uint16_t;
using HWND = HANDLE;
using HINSTANCE = HANDLE;
using HMODULE = HANDLE;
using HMENU = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HBITMAP = HANDLE;
using HPALETTE = HANDLE;
using HRGN = HANDLE;
using HLOCAL = HANDLE;
using HGLOBAL = HANDLE;
using HFILE = std::int16_t;

using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;
using LPBYTE = BYTE*;

#ifndef TRUE
// The guard keeps the definitions of a header that was included earlier.
#define TRUE 1
#define FALSE 0
#endif

// As a UINT this is 0xFFFF, the form in which _lread reports an error.
constexpr HFILE HFILE_ERROR = -1;

// Generic procedure address, as thunks and GetProcAddress hand them out.
using FARPROC = void (*)();
using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// Coordinates hold -32768..32767, although many calls below take int; larger values do not survive
// being stored here.
struct POINT {
  std::int16_t x;
  std::int16_t y;
};
// As in Windows, right and bottom lie just outside the area: left 10 and right 20 cover the 10
// columns 10 to 19, so the width is right - left.
struct RECT {
  std::int16_t left;
  std::int16_t top;
  std::int16_t right;
  std::int16_t bottom;
};
struct SIZE {
  std::int16_t cx;
  std::int16_t cy;
};
using LPPOINT = POINT*;
using LPRECT = RECT*;
using LPCRECT = const RECT*;

// lParam has no room for a host pointer; a message that carries one holds a PtrToLParam token
// instead.
struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  DWORD time;
  POINT pt;
};
using LPMSG = MSG*;

// A message-filter hook gets the message record itself (the platform's far pointer).
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPMSG lpMsg);

// A negative LPARAM converts modulo 2^32, so LOWORD(-1) is 0xFFFF. Signed coordinates need a cast
// back to 16 bits: 0xFFFE becomes -2.
constexpr WORD LOWORD(DWORD v) { return static_cast<WORD>(v & 0xFFFF); }
constexpr WORD HIWORD(DWORD v) { return static_cast<WORD>((v >> 16) & 0xFFFF); }
constexpr BYTE LOBYTE(WORD v) { return static_cast<BYTE>(v & 0xFF); }
constexpr BYTE HIBYTE(WORD v) { return static_cast<BYTE>((v >> 8) & 0xFF); }
// The words are widened to DWORD before the shift, since a WORD would promote to int and a high
// word of 0x8000 or more would reach its sign bit. MAKELPARAM(100, 2) gives 0x00020064; a high
// word with its top bit set gives a negative result.
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) {
  return static_cast<LPARAM>(static_cast<DWORD>(lo) | (static_cast<DWORD>(hi) << 16));
}
constexpr LONG MAKELONG(WORD lo, WORD hi) { return MAKELPARAM(lo, hi); }
// Red sits in the low byte: RGB(255, 128, 0) is 0x000080FF. RGBQUAD stores its bytes the other way
// round, so the two cannot be copied onto each other.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
  return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
         (static_cast<COLORREF>(b) << 16);
}
// The three getters ignore the top byte, so they also read the parts of a PALETTERGB value.
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFF); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFF); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFF); }
// The top byte tells the kinds of COLORREF apart: 0 for plain RGB, 1 for a palette index, 2 for
// PALETTERGB. PALETTEINDEX(5) is 0x01000005.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }

// Integer resource ids travel as pointers whose value is below 0x10000.
inline LPCSTR MAKEINTRESOURCE(WORD id) {
  // The result is a number in pointer form and must not be dereferenced; test a name with
  // IS_INTRESOURCE before reading it as text.
  return reinterpret_cast<LPCSTR>(static_cast<std::uintptr_t>(id));
}
// Null counts as an integer id too, since 0 is below 0x10000.
inline bool IS_INTRESOURCE(LPCSTR p) {
  return reinterpret_cast<std::uintptr_t>(p) < 0x10000u;
}

// lParam is 32 bits wide but host pointers are not: a pointer that travels in a
// message is registered and handed on as a token. A stale token gives null.
LPARAM PtrToLParam(const void* p);
// A plain cast of lParam would lose the upper half of a 64-bit pointer, so a receiver has to come
// through here.
void* LParamToPtr(LPARAM token);

// ---------------------------------------------------------------- messages
constexpr UINT WM_NULL = 0x0000;
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
// GetMessage returns 0 when it takes this one, which is what ends a message loop.
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SHOWWINDOW = 0x0018;
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_ACTIVATEAPP = 0x001C;
constexpr UINT WM_CANCELMODE = 0x001F;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_NEXTDLGCTL = 0x0028;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_WINDOWPOSCHANGED = 0x0047;
constexpr UINT WM_NCCREATE = 0x0081;
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_NCHITTEST = 0x0084;
constexpr UINT WM_NCPAINT = 0x0085;
constexpr UINT WM_NCACTIVATE = 0x0086;
constexpr UINT WM_GETDLGCODE = 0x0087;
// The non-client mouse messages are their client partners less 0x0160: WM_LBUTTONDOWN 0x0201
// becomes 0x00A1.
constexpr UINT WM_NCMOUSEMOVE = 0x00A0;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
constexpr UINT WM_NCLBUTTONUP = 0x00A2;
constexpr UINT WM_NCLBUTTONDBLCLK = 0x00A3;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
constexpr UINT WM_CHAR = 0x0102;
// The three system key messages are the plain ones plus 4, in the same order.
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_INITMENU = 0x0116;
constexpr UINT WM_INITMENUPOPUP = 0x0117;
constexpr UINT WM_MENUSELECT = 0x011F;
constexpr UINT WM_ENTERIDLE = 0x0121;
constexpr UINT WM_MOUSEMOVE = 0x0200;
// Each button has down, up and double-click in a row, and the next button starts 3 higher: left
// 0x0201, right 0x0204, middle 0x0207.
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_MBUTTONDOWN = 0x0207;
constexpr UINT WM_MBUTTONUP = 0x0208;
constexpr UINT WM_MBUTTONDBLCLK = 0x0209;
constexpr UINT WM_PARENTNOTIFY = 0x0210;
constexpr UINT WM_QUERYNEWPALETTE = 0x030F;
constexpr UINT WM_PALETTECHANGED = 0x0311;
constexpr UINT WM_USER = 0x0400;

// Dialog, edit, button and static messages (the 16-bit platform's numbering).
constexpr UINT DM_GETDEFID = WM_USER + 0;
// Control messages are numbered per window class, so 0x0401 is DM_SETDEFID to a dialog, EM_SETSEL
// to an edit control, BM_SETCHECK to a button and STM_GETICON to a static. Sending one to the
// wrong kind of window asks for something else.
constexpr UINT DM_SETDEFID = WM_USER + 1;
// Stands in the high word of the DM_GETDEFID answer when the low word holds an id: 0x534B0001
// means default button 1.
constexpr WORD DC_HASDEFID = 0x534B;
constexpr UINT EM_GETSEL = WM_USER + 0;
// In the 16-bit form both ends of the selection travel in lParam, start in the low word and end in
// the high word, unlike Win32, which uses wParam for the start.
constexpr UINT EM_SETSEL = WM_USER + 1;
constexpr UINT EM_GETMODIFY = WM_USER + 8;
constexpr UINT EM_SETMODIFY = WM_USER + 9;
constexpr UINT EM_LINELENGTH = WM_USER + 17;
constexpr UINT EM_REPLACESEL = WM_USER + 18;
constexpr UINT EM_LIMITTEXT = WM_USER + 21;
constexpr UINT EM_SETPASSWORDCHAR = WM_USER + 28;
constexpr UINT BM_GETCHECK = WM_USER + 0;
constexpr UINT BM_SETCHECK = WM_USER + 1;
constexpr UINT BM_GETSTATE = WM_USER + 2;
constexpr UINT BM_SETSTATE = WM_USER + 3;
constexpr UINT BM_SETSTYLE = WM_USER + 4;
constexpr UINT STM_SETICON = WM_USER + 0;
constexpr UINT STM_GETICON = WM_USER + 1;

// Notification codes (high word of WM_COMMAND's lParam).
constexpr WORD BN_CLICKED = 0;
// The edit control's handle fills the low word, so EN_CHANGE from window 0x0012 arrives as lParam
// 0x03000012.
constexpr WORD EN_SETFOCUS = 0x0100;
constexpr WORD EN_KILLFOCUS = 0x0200;
constexpr WORD EN_CHANGE = 0x0300;
constexpr WORD EN_UPDATE = 0x0400;
constexpr WORD EN_ERRSPACE = 0x0500;
constexpr WORD EN_MAXTEXT = 0x0501;

// WM_GETDLGCODE answers.
constexpr UINT DLGC_WANTARROWS = 0x0001;
// The answers are bits to be combined: 0x0089 wants the arrow keys and characters and says the
// control understands EM_SETSEL.
constexpr UINT DLGC_WANTTAB = 0x0002;
constexpr UINT DLGC_WANTALLKEYS = 0x0004;
constexpr UINT DLGC_HASSETSEL = 0x0008;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_RADIOBUTTON = 0x0040;
constexpr UINT DLGC_WANTCHARS = 0x0080;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr UINT DLGC_BUTTON = 0x2000;

// WM_ACTIVATE states.
constexpr WORD WA_INACTIVE = 0;
// Both active states are nonzero, so code that cares only about gaining or losing activation can
// compare with WA_INACTIVE.
constexpr WORD WA_ACTIVE = 1;
constexpr WORD WA_CLICKACTIVE = 2;

// WM_SYSCOMMAND commands.
constexpr WORD SC_SIZE = 0xF000;
// Windows uses the low four bits of wParam itself, so mask them off before comparing: 0xF012 &
// 0xFFF0 is SC_MOVE. The commands listed here all end in a zero digit.
constexpr WORD SC_MOVE = 0xF010;
constexpr WORD SC_MINIMIZE = 0xF020;
constexpr WORD SC_MAXIMIZE = 0xF030;
constexpr WORD SC_NEXTWINDOW = 0xF040;
constexpr WORD SC_PREVWINDOW = 0xF050;
constexpr WORD SC_CLOSE = 0xF060;
constexpr WORD SC_VSCROLL = 0xF070;
constexpr WORD SC_HSCROLL = 0xF080;
constexpr WORD SC_MOUSEMENU = 0xF090;
constexpr WORD SC_KEYMENU = 0xF100;
constexpr WORD SC_ARRANGE = 0xF110;
constexpr WORD SC_RESTORE = 0xF120;
constexpr WORD SC_TASKLIST = 0xF130;
constexpr WORD SC_SCREENSAVE = 0xF140;
constexpr WORD SC_HOTKEY = 0xF150;

// Hit-test codes.
constexpr int HTERROR = -2;
// A negative code packed into a message word comes out unsigned, HTERROR as 0xFFFE, and must be
// cast to a signed 16-bit value before it is compared.
constexpr int HTTRANSPARENT = -1;
constexpr int HTNOWHERE = 0;
constexpr int HTCLIENT = 1;
constexpr int HTCAPTION = 2;
constexpr int HTSYSMENU = 3;
constexpr int HTBORDER = 18;

// Mouse key state (wParam of mouse messages).
constexpr WORD MK_LBUTTON = 0x0001;
// These are bits, so test them with &: 0x0009 is the left button with Ctrl held. They differ from
// the VK_ codes, where 0x04 is the middle button and not Shift.
constexpr WORD MK_RBUTTON = 0x0002;
constexpr WORD MK_SHIFT = 0x0004;
constexpr WORD MK_CONTROL = 0x0008;
constexpr WORD MK_MBUTTON = 0x0010;

// ---------------------------------------------------------------- virtual keys
constexpr WORD VK_LBUTTON = 0x01;
constexpr WORD VK_RBUTTON = 0x02;
constexpr WORD VK_CANCEL = 0x03;
constexpr WORD VK_MBUTTON = 0x04;
constexpr WORD VK_BACK = 0x08;
constexpr WORD VK_TAB = 0x09;
constexpr WORD VK_CLEAR = 0x0C;
constexpr WORD VK_RETURN = 0x0D;
constexpr WORD VK_SHIFT = 0x10;
constexpr WORD VK_CONTROL = 0x11;
constexpr WORD VK_MENU = 0x12;
constexpr WORD VK_PAUSE = 0x13;
constexpr WORD VK_CAPITAL = 0x14;
// VK_KANA, VK_KANJI, VK_CONVERT and VK_NONCONVERT are the input-method keys of Japanese keyboards.
constexpr WORD VK_KANA = 0x15;
constexpr WORD VK_KANJI = 0x19;
constexpr WORD VK_ESCAPE = 0x1B;
constexpr WORD VK_CONVERT = 0x1C;
constexpr WORD VK_NONCONVERT = 0x1D;
constexpr WORD VK_SPACE = 0x20;
// VK_PRIOR and VK_NEXT are Page Up and Page Down.
constexpr WORD VK_PRIOR = 0x21;
constexpr WORD VK_NEXT = 0x22;
constexpr WORD VK_END = 0x23;
constexpr WORD VK_HOME = 0x24;
constexpr WORD VK_LEFT = 0x25;
constexpr WORD VK_UP = 0x26;
constexpr WORD VK_RIGHT = 0x27;
constexpr WORD VK_DOWN = 0x28;
constexpr WORD VK_SNAPSHOT = 0x2C;
constexpr WORD VK_INSERT = 0x2D;
constexpr WORD VK_DELETE = 0x2E;
constexpr WORD VK_HELP = 0x2F;
// '0'..'9' are 0x30..0x39 and 'A'..'Z' are 0x41..0x5A.
constexpr WORD VK_NUMPAD0 = 0x60;
// The keypad digits fill 0x60 to 0x69, so digit n is VK_NUMPAD0 + n and this code follows directly
// after 9.
constexpr WORD VK_MULTIPLY = 0x6A;
constexpr WORD VK_ADD = 0x6B;
constexpr WORD VK_SUBTRACT = 0x6D;
constexpr WORD VK_DECIMAL = 0x6E;
constexpr WORD VK_DIVIDE = 0x6F;
// The function keys are consecutive: key n is VK_F1 + n - 1, so F12 is 0x70 + 11 = 0x7B.
constexpr WORD VK_F1 = 0x70;
constexpr WORD VK_F2 = 0x71;
constexpr WORD VK_F3 = 0x72;
constexpr WORD VK_F4 = 0x73;
constexpr WORD VK_F5 = 0x74;
constexpr WORD VK_F6 = 0x75;
constexpr WORD VK_F7 = 0x76;
constexpr WORD VK_F8 = 0x77;
constexpr WORD VK_F9 = 0x78;
constexpr WORD VK_F10 = 0x79;
constexpr WORD VK_F11 = 0x7A;
constexpr WORD VK_F12 = 0x7B;
constexpr WORD VK_NUMLOCK = 0x90;
constexpr WORD VK_SCROLL = 0x91;

// ---------------------------------------------------------------- styles
constexpr DWORD WS_OVERLAPPED = 0x00000000;
// This is the top bit, so a style held in a LONG turns negative; test it with & and not by its
// sign. WS_OVERLAPPED is 0 and cannot be tested as a bit.
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_MINIMIZE = 0x20000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
constexpr DWORD WS_MAXIMIZE = 0x01000000;
// Two bits, WS_BORDER and WS_DLGFRAME together. To find a caption, compare (style & WS_CAPTION)
// with WS_CAPTION; a nonzero test is also true for a window with just a border.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_VSCROLL = 0x00200000;
constexpr DWORD WS_HSCROLL = 0x00100000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
// WS_GROUP and WS_TABSTOP share their bits with WS_MINIMIZEBOX and WS_MAXIMIZEBOX. On a control
// they steer the keyboard order, on a captioned window they are the boxes.
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
// The sum of caption 0xC0, system menu 0x08, thick frame 0x04 and the two boxes 0x02 and 0x01, all
// in the third byte.
constexpr DWORD WS_OVERLAPPEDWINDOW = 0x00CF0000;

// Extended styles travel apart from the ordinary ones, in dwExStyle and GWL_EXSTYLE, and their
// values overlap with the class-specific low bits of a style.
constexpr DWORD WS_EX_DLGMODALFRAME = 0x00000001;
constexpr DWORD WS_EX_NOPARENTNOTIFY = 0x00000004;
constexpr DWORD WS_EX_TOPMOST = 0x00000008;

constexpr DWORD DS_ABSALIGN = 0x01;
constexpr DWORD DS_SYSMODAL = 0x02;
constexpr DWORD DS_LOCALEDIT = 0x20;
// With this bit a dialog template also carries a point size and a font name, so a template reader
// must step over them.
constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD DS_NOIDLEMSG = 0x100;

// The button kinds are numbers in the low four bits, not flags: mask with 0x0F before comparing.
// BS_AUTORADIOBUTTON with BS_LEFTTEXT is 0x29, and 0x29 & 0x0F is 9 again.
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD BS_CHECKBOX = 0x02;
constexpr DWORD BS_AUTOCHECKBOX = 0x03;
constexpr DWORD BS_RADIOBUTTON = 0x04;
constexpr DWORD BS_3STATE = 0x05;
constexpr DWORD BS_AUTO3STATE = 0x06;
constexpr DWORD BS_GROUPBOX = 0x07;
constexpr DWORD BS_USERBUTTON = 0x08;
constexpr DWORD BS_AUTORADIOBUTTON = 0x09;
constexpr DWORD BS_OWNERDRAW = 0x0B;
constexpr DWORD BS_LEFTTEXT = 0x20;

// The low two bits are an alignment value, of which ES_LEFT is 0; the styles from ES_MULTILINE on
// are independent bits.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_CENTER = 0x0001;
constexpr DWORD ES_RIGHT = 0x0002;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_UPPERCASE = 0x0008;
constexpr DWORD ES_LOWERCASE = 0x0010;
constexpr DWORD ES_PASSWORD = 0x0020;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_NOHIDESEL = 0x0100;
constexpr DWORD ES_READONLY = 0x0800;

// As with buttons, the kind is a number, so SS_SIMPLE 0x0B is no mix of other kinds. SS_NOPREFIX
// alone is a flag: with SS_LEFTNOWORDWRAP it makes 0x8C.
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
constexpr DWORD SS_ICON = 0x03;
constexpr DWORD SS_BLACKRECT = 0x04;
constexpr DWORD SS_GRAYRECT = 0x05;
constexpr DWORD SS_WHITERECT = 0x06;
constexpr DWORD SS_SIMPLE = 0x0B;
constexpr DWORD SS_LEFTNOWORDWRAP = 0x0C;
constexpr DWORD SS_NOPREFIX = 0x80;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;
constexpr UINT CS_OWNDC = 0x0020;
constexpr UINT CS_CLASSDC = 0x0040;
constexpr UINT CS_PARENTDC = 0x0080;
constexpr UINT CS_NOCLOSE = 0x0200;
constexpr UINT CS_SAVEBITS = 0x0800;
constexpr UINT CS_GLOBALCLASS = 0x4000;

// ShowWindow commands.
constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_NORMAL = 1;
constexpr int SW_SHOWMINIMIZED = 2;
constexpr int SW_SHOWMAXIMIZED = 3;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWMINNOACTIVE = 7;
constexpr int SW_SHOWNA = 8;
constexpr int SW_RESTORE = 9;

// SetWindowPos.
constexpr UINT SWP_NOSIZE = 0x0001;
// The SWP_NO... bits switch things off, so flags of 0 move, size and restack the window at once.
// SWP_NOSIZE | SWP_NOMOVE (0x0003) leaves just the change of order.
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_NOREDRAW = 0x0008;
constexpr UINT SWP_NOACTIVATE = 0x0010;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;
constexpr HWND HWND_TOP = 0;
constexpr HWND HWND_BOTTOM = 1;
// HWND_TOPMOST and HWND_NOTOPMOST are -1 and -2 in 16 bits. They are places in the window order
// for SetWindowPos, not windows.
constexpr HWND HWND_TOPMOST = 0xFFFF;
constexpr HWND HWND_NOTOPMOST = 0xFFFE;

// GetWindow relations.
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_OWNER = 4;
constexpr UINT GW_CHILD = 5;

// Window words and longs.
constexpr int GWL_WNDPROC = -4;
// Negative indices name the system's own fields; indices from 0 up are byte offsets into the
// window's extra bytes. The GWW_ ones belong to the word calls and the GWL_ ones to the long
// calls.
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
constexpr int GWL_STYLE = -16;
constexpr int GWL_EXSTYLE = -20;
// Offsets into a dialog's extra bytes, 4 apart because each slot holds a LONG.
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;

// ---------------------------------------------------------------- system metrics
constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CXVSCROLL = 2;
constexpr int SM_CYHSCROLL = 3;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXICON = 11;
constexpr int SM_CYICON = 12;
constexpr int SM_CXCURSOR = 13;
constexpr int SM_CYCURSOR = 14;
constexpr int SM_CYMENU = 15;
constexpr int SM_CXSIZE = 30;
constexpr int SM_CYSIZE = 31;
constexpr int SM_CXDOUBLECLK = 36;
constexpr int SM_CYDOUBLECLK = 37;
constexpr int SM_PENWINDOWS = 41;
constexpr int SM_DBCSENABLED = 42;

// System colours (GetSysColor).
constexpr int COLOR_SCROLLBAR = 0;
// Windows code passes a colour index plus 1 as a class background brush, since COLOR_SCROLLBAR is
// 0 and would read as no brush.
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---------------------------------------------------------------- hooks
constexpr int WH_MSGFILTER = -1;
constexpr int WH_KEYBOARD = 2;
constexpr int WH_GETMESSAGE = 3;
constexpr int WH_CALLWNDPROC = 4;
// The MSGF_ codes say which modal loop a message came from; they are the code argument of a filter
// hook and not hook types, though the numbers overlap with WH_.
constexpr int MSGF_DIALOGBOX = 0;
constexpr int MSGF_MESSAGEBOX = 1;
constexpr int MSGF_MENU = 2;
constexpr int MSGF_MOVE = 3;
constexpr int MSGF_SIZE = 4;
constexpr int MSGF_NEXTWINDOW = 6;

// ---------------------------------------------------------------- menus
constexpr UINT MF_BYCOMMAND = 0x0000;
// MF_BYCOMMAND, MF_ENABLED and MF_STRING are all 0, the default when the opposite bit is absent,
// so they cannot be tested for.
constexpr UINT MF_BYPOSITION = 0x0400;
constexpr UINT MF_ENABLED = 0x0000;
constexpr UINT MF_GRAYED = 0x0001;
constexpr UINT MF_DISABLED = 0x0002;
constexpr UINT MF_CHECKED = 0x0008;
constexpr UINT MF_POPUP = 0x0010;
constexpr UINT MF_SEPARATOR = 0x0800;
constexpr UINT MF_STRING = 0x0000;

// ---------------------------------------------------------------- message boxes
constexpr UINT MB_OK = 0x0000;
// A box type is three numbers packed together: buttons in the low digit, icon in the next,
// modality in the top one. MB_YESNO | MB_ICONQUESTION is 0x0024; mask with 0x0F to get the buttons
// back as 4.
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = 0x0010;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = 0x0040;
constexpr UINT MB_APPLMODAL = 0x0000;
constexpr UINT MB_SYSTEMMODAL = 0x1000;
constexpr UINT MB_TASKMODAL = 0x2000;
constexpr int IDOK = 1;
// Windows dialogs also send IDCANCEL for the Escape key, whether or not there is such a button.
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Stock icons and cursors (pass with a null instance).
constexpr WORD IDI_APPLICATION = 0x7F00;
// Icon and cursor ids overlap: 0x7F00 is the application icon to LoadIcon and the arrow to
// LoadCursor. Pass them through MAKEINTRESOURCE.
constexpr WORD IDI_HAND = 0x7F01;
constexpr WORD IDI_QUESTION = 0x7F02;
constexpr WORD IDI_EXCLAMATION = 0x7F03;
constexpr WORD IDI_ASTERISK = 0x7F04;
constexpr WORD IDC_ARROW = 0x7F00;
constexpr WORD IDC_IBEAM = 0x7F01;
constexpr WORD IDC_WAIT = 0x7F02;

// WinHelp commands.
constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
constexpr UINT HELP_INDEX = 0x0003;
constexpr UINT HELP_CONTENTS = 0x0003;
constexpr UINT HELP_HELPONHELP = 0x0004;

// ---------------------------------------------------------------- GDI constants
constexpr int WHITE_BRUSH = 0;
// These are indices for GetStockObject, not handles.
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = 5;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int DEFAULT_PALETTE = 15;
constexpr int SYSTEM_FIXED_FONT = 16;

// The third byte is the truth table of the operation, worked out with pattern 0xF0, source 0xCC
// and destination 0xAA. SRCAND is 0xCC & 0xAA = 0x88, SRCINVERT is 0xCC ^ 0xAA = 0x66, and
// DSTINVERT is the complement of 0xAA, 0x55.
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD SRCPAINT = 0x00EE0086;
constexpr DWORD SRCAND = 0x008800C6;
constexpr DWORD SRCINVERT = 0x00660046;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;

// GetDeviceCaps indices and bits.
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
// The colour depth is BITSPIXEL times PLANES: a planar 16-colour display may report 1 and 4, a
// 256-colour one 8 and 1.
constexpr int BITSPIXEL = 12;
constexpr int PLANES = 14;
constexpr int NUMCOLORS = 24;
constexpr int RASTERCAPS = 38;
// SIZEPALETTE, NUMRESERVED and COLORRES mean something only when RASTERCAPS has RC_PALETTE. With
// 256 entries and 20 reserved, a program has 236 to fill.
constexpr int SIZEPALETTE = 104;
constexpr int NUMRESERVED = 106;
constexpr int COLORRES = 108;
constexpr int RC_BITBLT = 0x0001;
constexpr int RC_PALETTE = 0x0100;
constexpr int RC_DI_BITMAP = 0x0080;
constexpr int RC_STRETCHBLT = 0x0800;

constexpr UINT DIB_RGB_COLORS = 0;
// With this usage the colour table holds 16-bit indices into the DC's palette instead of RGBQUADs,
// so it takes half the room.
constexpr UINT DIB_PAL_COLORS = 1;
constexpr DWORD BI_RGB = 0;
constexpr DWORD BI_RLE8 = 1;
constexpr DWORD BI_RLE4 = 2;
// AnimatePalette changes only entries that were created with this flag.
constexpr BYTE PC_RESERVED = 0x01;
constexpr BYTE PC_EXPLICIT = 0x02;
constexpr BYTE PC_NOCOLLAPSE = 0x04;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_EXPANDTABS = 0x0040;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: DrawText changes the caller's rectangle, so pass a copy if the
// original is still needed.
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_NOPREFIX = 0x0800;

// Clip results (IntersectClipRect); 0 is the error value.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
constexpr DWORD NOTSRCCOPY = 0x00330008;
constexpr DWORD PATINVERT = 0x005A0049;
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }

constexpr int PS_SOLID = 0;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;

#pragma pack(push, 2)
// The 2-byte packing matches the file layout. With natural alignment, two padding bytes would
// follow bfType and the size would be 16, so a header read straight from a file would be shifted.
struct BITMAPFILEHEADER {
  WORD bfType;
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  // Counted from the start of the file, this header included.
  DWORD bfOffBits;
};
#pragma pack(pop)
static_assert(sizeof(BITMAPFILEHEADER) == 14);

// No packing is needed here: every field already falls on its natural boundary, and 16 bytes plus
// six 4-byte fields make 40.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  // Positive means the rows are stored bottom up, negative top down. Each row is padded to a
  // multiple of 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  // May be 0 for BI_RGB, where the size follows from width, height and depth.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  // 0 stands for the full table of the depth, 256 entries at 8 bits.
  DWORD biClrUsed;
  DWORD biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
// The colour array is declared with one entry but runs on past the struct. A 256-colour header
// needs 40 + 256 * 4 = 1064 bytes, not sizeof(BITMAPINFO).
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
// Red comes first here and blue first in RGBQUAD, so filling a palette from a bitmap's table has
// to go field by field.
struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
// Another open-ended array: allocate 4 + 4 * palNumEntries bytes, 1028 for 256 entries.
struct LOGPALETTE {
  WORD palVersion;
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
using LPBITMAPINFO = BITMAPINFO*;
using LPLOGPALETTE = LOGPALETTE*;

// ---------------------------------------------------------------- window records
struct WNDCLASS {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  // Like other resource names this may be an integer id in pointer form, so check it with
  // IS_INTRESOURCE before reading text.
  LPCSTR lpszMenuName;
  LPCSTR lpszClassName;
};

// Size and position stand in the reverse order of the CreateWindow arguments, cy before cx and y
// before x, so fill it by field name.
struct CREATESTRUCT {
  void* lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  std::int16_t cy;
  std::int16_t cx;
  std::int16_t y;
  std::int16_t x;
  LONG style;
  LPCSTR lpszName;
  LPCSTR lpszClass;
  DWORD dwExStyle;
};

// BeginPaint fills it and EndPaint needs the same record back, so keep it unchanged between the
// two.
struct PAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[16];
};

// ================================================================ KERNEL
// Profile files.
UINT GetPrivateProfileInt(LPCSTR section, LPCSTR key, int defaultValue, LPCSTR file);
int GetPrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer,
                            int size, LPCSTR file);
// Read GetLastError straight after a failure, before a later call can replace the reason.
BOOL WritePrivateProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);
// Why the last failed call failed (set by WritePrivateProfileString), in the
// platform's error codes.
DWORD GetLastError();
void SetLastError(DWORD error);
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_ACCESS = 12;  // a file others could turn against the user
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_DISK_FULL = 112;

// Strings and code page 932 text.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);
// Lengths are bytes, not characters: a double-byte character of code page 932 counts as 2.
int lstrlen(LPCSTR text);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
// size includes the closing zero, so 5 leaves room for at most 4 bytes of text.
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR AnsiUpper(LPSTR text);
LPSTR AnsiLower(LPSTR text);
// Walk text with this and not with p + 1, because the second byte of a code page 932 character can
// look like ASCII: 0x83 0x5C is one character, although 0x5C alone is the backslash.
LPSTR AnsiNext(LPCSTR p);
// Needs the start of the text because a byte looked at from behind does not show whether it is a
// trail byte.
LPSTR AnsiPrev(LPCSTR start, LPCSTR p);
// The answer holds only for a byte at the start of a character, as trail bytes can have lead-byte
// values too.
BOOL IsDBCSLeadByte(BYTE b);
// There is no size argument, so the buffer must be large enough for the longest result the format
// can give.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
int wvsprintf(LPSTR buffer, LPCSTR format, std::va_list args);

// Memory blocks.
constexpr UINT LMEM_FIXED = 0x0000;
constexpr UINT LMEM_MOVEABLE = 0x0002;
constexpr UINT LMEM_ZEROINIT = 0x0040;
constexpr UINT LHND = LMEM_MOVEABLE | LMEM_ZEROINIT;
constexpr UINT LPTR = LMEM_FIXED | LMEM_ZEROINIT;
constexpr UINT GMEM_FIXED = 0x0000;
constexpr UINT GMEM_MOVEABLE = 0x0002;
constexpr UINT GMEM_ZEROINIT = 0x0040;
constexpr UINT GHND = GMEM_MOVEABLE | GMEM_ZEROINIT;
constexpr UINT GPTR = GMEM_FIXED | GMEM_ZEROINIT;
// The size is 16 bits, at most 65535; 70000 would wrap to 4464. GlobalAlloc takes a DWORD for
// larger blocks.
HLOCAL LocalAlloc(UINT flags, UINT bytes);
// A 16-bit handle cannot be an address on the host, so the memory is reached through the lock, and
// each lock is paired with an unlock.
void* LocalLock(HLOCAL block);
BOOL LocalUnlock(HLOCAL block);
HLOCAL LocalFree(HLOCAL block);  // null on success, the block on failure
UINT LocalSize(HLOCAL block);
HGLOBAL GlobalAlloc(UINT flags, DWORD bytes);
void* GlobalLock(HGLOBAL block);
BOOL GlobalUnlock(HGLOBAL block);
HGLOBAL GlobalFree(HGLOBAL block);  // null on success, the block on failure
DWORD GlobalSize(HGLOBAL block);

// Files (DOS-style paths).
constexpr int OF_READ = 0x0000;
constexpr int OF_WRITE = 0x0001;
constexpr int OF_READWRITE = 0x0002;
HFILE _lopen(LPCSTR path, int mode);
// The result is unsigned, so compare it with (UINT)HFILE_ERROR, which is 65535; a comparison with
// -1 is never true.
UINT _lread(HFILE file, void* buffer, UINT count);  // (UINT)HFILE_ERROR on error
LONG _hread(HFILE file, void* buffer, LONG count);  // -1 on error
HFILE _lclose(HFILE file);                          // 0, or HFILE_ERROR
// OpenFile fills the record with the full host path a name stands for (code page 932;
// a trailing separator kept). OF_PARSE stops there and returns 0; OF_EXIST opens and
// closes; otherwise the file is opened as by _lopen. HFILE_ERROR when the path does
// not fit szPathName or the file cannot be opened.
constexpr UINT OF_PARSE = 0x0100;
constexpr UINT OF_EXIST = 0x4000;
// The closing zero is included, so the longest path is 127 bytes.
constexpr int OFS_MAXPATHNAME = 128;
struct OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  UINT nErrCode;
  BYTE reserved[4];
  char szPathName[OFS_MAXPATHNAME];
};
// With OF_EXIST the file is closed again on return, so the result tells whether it could be opened
// and is no handle to read from.
HFILE OpenFile(LPCSTR name, OFSTRUCT* of, UINT style);

// Debugging output: the text goes to the host's standard error as it is.
void OutputDebugString(LPCSTR text);

// Modules and procedure instances.
FARPROC MakeProcInstance(FARPROC proc, HINSTANCE instance);
void FreeProcInstance(FARPROC proc);
// Cast the result to the procedure's real type before calling it; FARPROC itself has no
// parameters.
FARPROC GetProcAddress(HMODULE module, LPCSTR name);
HMODULE GetModuleHandle(LPCSTR name);

// Clocks.
DWORD timeGetTime();
// The millisecond count wraps after about 49.7 days. Compare unsigned differences, not the times:
// from 0xFFFFFFF0 to 0x00000010 is 0x20, 32 ms.
DWORD GetTickCount();
DWORD GetCurrentTime();
// Lets time pass until timeGetTime() reaches target (wrap-safe): the real clock
// sleeps, the virtual one advances. Pacing loops call it instead of spinning.
void WaitForTime(DWORD target);

// Input method.
BOOL WINNLSEnableIME(HWND window, BOOL enable);

// ================================================================ USER
ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
// For a child window the menu argument carries the control id. Positions are int here but 16 bits
// wide in CREATESTRUCT and RECT.
HWND CreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu, HINSTANCE instance,
                    void* param);
HWND CreateWindow(LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menu, HINSTANCE instance, void* param);
BOOL DestroyWindow(HWND window);
BOOL ShowWindow(HWND window, int command);
void UpdateWindow(HWND window);
BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint);
BOOL SetWindowPos(HWND window, HWND after, int x, int y, int cx, int cy, UINT flags);
void GetWindowRect(HWND window, LPRECT rect);
// Client coordinates start at 0, 0, so right and bottom are the width and height; GetWindowRect
// answers in screen coordinates.
void GetClientRect(HWND window, LPRECT rect);
void ClientToScreen(HWND window, LPPOINT point);
void ScreenToClient(HWND window, LPPOINT point);
HWND WindowFromPoint(POINT point);
BOOL IsWindow(HWND window);
BOOL IsWindowVisible(HWND window);
BOOL IsWindowEnabled(HWND window);
BOOL EnableWindow(HWND window, BOOL enable);  // returns whether it was disabled before
BOOL IsChild(HWND parent, HWND window);
HWND GetParent(HWND window);
HWND GetWindow(HWND window, UINT relation);
int GetDlgCtrlID(HWND window);
WORD GetWindowWord(HWND window, int index);
WORD SetWindowWord(HWND window, int index, WORD value);
LONG GetWindowLong(HWND window, int index);
LONG SetWindowLong(HWND window, int index, LONG value);
int GetClassName(HWND window, LPSTR buffer, int size);
int GetWindowText(HWND window, LPSTR buffer, int size);
int GetWindowTextLength(HWND window);
void SetWindowText(HWND window, LPCSTR text);

LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT SendMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Returns before the message is handled, so anything a posted token points to must outlive the
// call; with SendMessage a local variable will do.
BOOL PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
BOOL GetMessage(LPMSG msg, HWND window, UINT first, UINT last);
constexpr UINT PM_NOREMOVE = 0x0000;
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;
BOOL PeekMessage(LPMSG msg, HWND window, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
// A nonzero result means the message has been dealt with and must not go on to TranslateMessage
// and DispatchMessage.
BOOL IsDialogMessage(HWND dialog, LPMSG msg);
BOOL CallMsgFilter(LPMSG msg, int code);
UINT RegisterWindowMessage(LPCSTR name);

// elapse is 16 bits of milliseconds, so the longest interval is 65535, about 65 seconds.
UINT SetTimer(HWND window, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND window, UINT id);

HWND GetActiveWindow();
HWND SetActiveWindow(HWND window);
HWND GetFocus();
HWND SetFocus(HWND window);
HWND GetCapture();
HWND SetCapture(HWND window);
void ReleaseCapture();
int GetKeyState(int vkey);  // high bit set while the key is down

void GetCursorPos(LPPOINT point);
void SetCursorPos(int x, int y);
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR LoadCursor(HINSTANCE instance, LPCSTR name);
// Works as a counter, not a switch: each hide needs its own show, and the cursor is visible while
// the count is 0 or more.
int ShowCursor(BOOL show);

DWORD SetWindowsHook(int type, HOOKPROC proc);  // the chain value for DefHookProc
BOOL UnhookWindowsHook(int type, HOOKPROC proc);
// chain points to the value that SetWindowsHook returned, so a hook has to keep it for as long as
// it is installed.
LRESULT DefHookProc(int code, WPARAM wParam, LPMSG msg, DWORD* chain);

int GetSystemMetrics(int index);
DWORD GetSysColor(int index);

void InvalidateRect(HWND window, LPCRECT rect, BOOL erase);
void ValidateRect(HWND window, LPCRECT rect);
// Use it while handling WM_PAINT and pair it with EndPaint; it also marks the area as painted,
// without which WM_PAINT keeps coming.
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
void EndPaint(HWND window, const PAINTSTRUCT* paint);

HICON LoadIcon(HINSTANCE instance, LPCSTR name);
BOOL DrawIcon(HDC dc, int x, int y, HICON icon);

int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type);
void MessageBeep(UINT type);
BOOL WinHelp(HWND window, LPCSTR helpFile, UINT command, DWORD data);

HMENU GetSystemMenu(HWND window, BOOL revert);
BOOL EnableMenuItem(HMENU menu, UINT id, UINT flags);  // the previous state, or -1

// Dialogs.
int DialogBox(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc);
// initParam arrives as the lParam of WM_INITDIALOG, so a pointer must be passed as a PtrToLParam
// token. The result is the value given to EndDialog.
int DialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner, FARPROC dialogProc,
                   LPARAM initParam);
void EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
// translated tells a typed 0 from text that is no number. The result is 16 bits unsigned: -5 comes
// back as 65531 until it is cast to a signed 16-bit value.
UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned);
void SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned);
LRESULT SendDlgItemMessage(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam);
void CheckDlgButton(HWND dialog, int id, UINT check);
UINT IsDlgButtonChecked(HWND dialog, int id);
// Clears the whole range from firstId to lastId except checkId, so the ids of a group should be
// consecutive.
void CheckRadioButton(HWND dialog, int firstId, int lastId, int checkId);
HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous);
HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous);
// Dialog units are a quarter of the base width and an eighth of the base height: with a base of 8
// by 16, 40 by 20 units become 80 by 40 pixels.
void MapDialogRect(HWND dialog, LPRECT rect);
LONG GetDialogBaseUnits();
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Rectangles.
void SetRect(LPRECT rect, int left, int top, int right, int bottom);
void SetRectEmpty(LPRECT rect);
void CopyRect(LPRECT dst, LPCRECT src);
void OffsetRect(LPRECT rect, int dx, int dy);
// Moves all four sides, so dx = 2 makes the rectangle 4 wider; negative values shrink it.
void InflateRect(LPRECT rect, int dx, int dy);
BOOL IntersectRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL UnionRect(LPRECT dst, LPCRECT a, LPCRECT b);
BOOL IsRectEmpty(LPCRECT rect);
BOOL PtInRect(LPCRECT rect, POINT point);
BOOL EqualRect(LPCRECT a, LPCRECT b);

// ================================================================ GDI
HDC GetDC(HWND window);  // client area
HDC GetWindowDC(HWND window);
// For DCs from GetDC and GetWindowDC; one made by CreateCompatibleDC goes to DeleteDC instead.
int ReleaseDC(HWND window, HDC dc);
// A new memory DC holds a 1 by 1 monochrome bitmap, so select a real bitmap before drawing. That
// bitmap should be made compatible with the screen DC, or it will be monochrome as well.
HDC CreateCompatibleDC(HDC dc);
BOOL DeleteDC(HDC dc);
// Keep the returned object and select it back before deleting yours, as an object must not be
// deleted while a DC holds it.
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HGDIOBJ GetStockObject(int index);
HBRUSH CreateSolidBrush(COLORREF colour);
HPEN CreatePen(int style, int width, COLORREF colour);
HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
int SetDIBits(HDC dc, HBITMAP bitmap, UINT startLine, UINT lines, const void* bits,
              const BITMAPINFO* info, UINT usage);
int SetDIBitsToDevice(HDC dc, int x, int y, int width, int height, int srcX, int srcY,
                      UINT startLine, UINT lines, const void* bits, const BITMAPINFO* info,
                      UINT usage);
int StretchDIBits(HDC dc, int x, int y, int width, int height, int srcX, int srcY, int srcW,
                  int srcH, const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);
BOOL BitBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
            DWORD rop);
BOOL StretchBlt(HDC dst, int x, int y, int width, int height, HDC src, int srcX, int srcY,
                int srcW, int srcH, DWORD rop);
// Has no source, so it suits operations that ignore one, such as PATCOPY, DSTINVERT or BLACKNESS.
BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
int FillRect(HDC dc, LPCRECT rect, HBRUSH brush);
int FrameRect(HDC dc, LPCRECT rect, HBRUSH brush);
BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
DWORD MoveTo(HDC dc, int x, int y);
// The end point itself is not drawn, so joined lines do not paint their shared point twice.
BOOL LineTo(HDC dc, int x, int y);
COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
COLORREF GetPixel(HDC dc, int x, int y);
int GetDeviceCaps(HDC dc, int index);
int SaveDC(HDC dc);
BOOL RestoreDC(HDC dc, int saved);
int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
DWORD SetWindowOrg(HDC dc, int x, int y);
DWORD SetViewportOrg(HDC dc, int x, int y);

HPALETTE CreatePalette(const LOGPALETTE* palette);
HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL forceBackground);
// Maps the palette last chosen with SelectPalette onto the display, so it comes after that call
// and before drawing.
UINT RealizePalette(HDC dc);
void AnimatePalette(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);
UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, PALETTEENTRY* entries);
UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries);

COLORREF SetTextColor(HDC dc, COLORREF colour);
COLORREF SetBkColor(HDC dc, COLORREF colour);
int SetBkMode(HDC dc, int mode);
// count is in bytes, so a double-byte character takes 2; a smaller count would cut it in half.
BOOL TextOut(HDC dc, int x, int y, LPCSTR text, int count);
int DrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format);
DWORD GetTextExtent(HDC dc, LPCSTR text, int count);  // width low word, height high word
