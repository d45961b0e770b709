// The four dialog templates: change password (2000), password prompt (2001), wrong
// password (2002) and configuration (2003). Texts are code page 932 bytes; 0x1E marks
// the shortcut letter and 0x1F the katakana shortcut after it.
#include "resources/ids.h"
#include "resources/module_resources.h"

namespace {

using platform::DialogItemResource;
using platform::DialogResource;

// The styles of the templates, as flags; each checked against the value transcribed
// from the original templates.
constexpr DWORD kLabel = WS_CHILD | WS_VISIBLE | WS_GROUP | SS_LEFT;
constexpr DWORD kIcon = WS_CHILD | WS_VISIBLE | SS_ICON;
constexpr DWORD kPasswordEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_PASSWORD;
// ES_AUTOHSCROLL lets a path run past the visible width; without it typing would stop at the
// field's edge.
constexpr DWORD kFolderEdit = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL;
constexpr DWORD kPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
// The default button is the one Enter presses, so a template should hold just one; here that is OK
// in each of the four.
constexpr DWORD kDefaultPush = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON;
// WS_GROUP starts a new run of controls for the arrow keys. It adds 0x00020000, turning 0x50010001
// into 0x50030001.
constexpr DWORD kFirstDefaultPush = kDefaultPush | WS_GROUP;
constexpr DWORD kGroupBox = WS_CHILD | WS_VISIBLE | BS_GROUPBOX;
constexpr DWORD kCheckBox = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX;
// Checking an automatic radio button clears the others in its group. With no WS_GROUP of their
// own, the two buttons belong to the group opened by the nearest WS_GROUP item before them, the
// "BMP Path" label, so a WS_GROUP item placed between them would split the pair.
constexpr DWORD kRadio = WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON;
constexpr DWORD kPromptDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
// DS_SETFONT says that the template names a font, so it must go with the font name and size in the
// kDialogs row.
constexpr DWORD kConfigureDialog =
    WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_SETFONT | DS_MODALFRAME;
static_assert(kLabel == 0x50020000 && kIcon == 0x50000003);
// For the password field: 0x40000000 child + 0x10000000 visible + 0x00800000 border + 0x00010000
// tab stop + 0x20 password = 0x50810020.
static_assert(kPasswordEdit == 0x50810020 && kFolderEdit == 0x50810080);
static_assert(kPush == 0x50010000 && kDefaultPush == 0x50010001 && kFirstDefaultPush == 0x50030001);
static_assert(kGroupBox == 0x50000007 && kCheckBox == 0x50010003 && kRadio == 0x50000009);
static_assert(kPromptDialog == 0x80C80080 && kConfigureDialog == 0x90C800C0);

// "ｷｬﾝｾﾙ"
#define DOZAR_CANCEL_TEXT "\xB7\xAC\xDD\xBE\xD9"
// "<スクリーン セーバーの名前>"
#define DOZAR_PLACEHOLDER_CAPTION \
  "<\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xCC\x96\xBC\x91O>"

// Item order is also the tab order. Each label stands directly before its edit field because a
// static cannot take the focus: its shortcut letter moves on to the next control. An item put
// between the two would catch the shortcut instead.
constexpr DialogItemResource kChangePasswordItems[] = {
    // "古いパスワード(Oｷ):"
    {"STATIC", IDC_OLD_LABEL, "\x8C\xC3\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h(\x1EO\x1F\xB7):", 5, 6, 110, 9,
     kLabel},
    {"EDIT", IDC_OLD_EDIT, "", 118, 4, 80, 13, kPasswordEdit},
    // "新しいパスワード(Nｱ):"
    {"STATIC", IDC_NEW_LABEL, "\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h(\x1EN\x1F\xB1):", 5, 23,
     110, 9, kLabel},
    {"EDIT", IDC_NEW_EDIT, "", 118, 21, 80, 13, kPasswordEdit},
    // "新しいパスワードの再入力(Rｻ):"
    {"STATIC", IDC_RETYPE_LABEL,
     "\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x8D\xC4\x93\xFC\x97\xCD("
     "\x1ER\x1F\xBB):",
     5, 41, 110, 9, kLabel},
    {"EDIT", IDC_RETYPE_EDIT, "", 118, 39, 80, 13, kPasswordEdit},
    {"BUTTON", IDOK, "OK", 27, 62, 40, 14, kDefaultPush},
    // "ﾍﾙﾌﾟ(Hﾍ)"
    {"BUTTON", IDC_PASSWORD_HELP, "\xCD\xD9\xCC\xDF(\x1EH\x1F\xCD)", 83, 62, 40, 14, kPush},
    {"BUTTON", IDCANCEL, DOZAR_CANCEL_TEXT, 139, 62, 40, 14, kPush},
};

// A hex escape takes in every hex digit that follows, so a literal is split wherever the next
// character is 0-9 or A-F in either case. "\x83" "e" is two bytes, while the unsplit form would be
// read as the single value 0x83E.
constexpr DialogItemResource kGetPasswordItems[] = {
    // "このスクリーン セーバーはパスワードによりプロテクトされています。Windows画面に戻る
    // には、このスクリーン セーバーのパスワードを入力しなければなりません。"
    {"STATIC", IDC_STATIC,
     "\x82\xB1\x82\xCC\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xCD\x83p\x83X"
     "\x83\x8F\x81[\x83h\x82\xC9\x82\xE6\x82\xE8\x83v\x83\x8D\x83" "e\x83N\x83g\x82\xB3\x82\xEA"
     "\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "BWindows\x89\xE6\x96\xCA\x82\xC9\x96\xDF\x82\xE9"
     "\x82\xC9\x82\xCD\x81" "A\x82\xB1\x82\xCC\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o"
     "\x81[\x82\xCC\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC8\x82\xAF"
     "\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
     36, 5, 145, 42, kLabel},
    // "パスワード:"
    {"STATIC", IDC_PROMPT_LABEL, "\x83p\x83X\x83\x8F\x81[\x83h:", 36, 58, 45, 8, kLabel},
    {"EDIT", IDC_PASSWORD_EDIT, "", 85, 55, 80, 14, kPasswordEdit},
    {"BUTTON", IDOK, "OK", 47, 76, 40, 14, kDefaultPush},
    {"BUTTON", IDCANCEL, DOZAR_CANCEL_TEXT, 110, 76, 40, 14, kPush},
    {"STATIC", IDC_PROMPT_ICON, "", 8, 3, 32, 32, kIcon},
};

// An SS_ICON control takes its size from its icon, so 0 by 0 is enough here. The 0x0A in the
// message starts its second line.
constexpr DialogItemResource kInvalidPasswordItems[] = {
    {"STATIC", IDC_INVALID_ICON, "", 3, 3, 0, 0, kIcon},
    // "パスワードが正しくありません。\nパスワードをもう一度入力してください。"
    {"STATIC", IDC_STATIC,
     "\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "B\x0A\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x82\xE0\x82\xA4\x88\xEA\x93x"
     "\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     27, 8, 125, 24, kLabel},
    {"BUTTON", IDOK, "OK", 65, 39, 40, 14, kDefaultPush},
};

constexpr DialogItemResource kConfigureItems[] = {
    {"BUTTON", IDOK, "OK", 147, 43, 35, 14, kFirstDefaultPush},
    {"BUTTON", IDCANCEL, DOZAR_CANCEL_TEXT, 187, 43, 35, 14, kPush},
    // "パスワード オプション"
    {"BUTTON", IDC_STATIC, "\x83p\x83X\x83\x8F\x81[\x83h \x83I\x83v\x83V\x83\x87\x83\x93", 5, 5,
     220, 30, kGroupBox},
    // "ﾊﾟｽﾜｰﾄﾞの設定(Sｾ)..."
    {"BUTTON", IDC_CHANGE_PASSWORD, "\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xCC\x90\xDD\x92\xE8(\x1ES\x1F\xBE)...", 140,
     15, 80, 14, kPush},
    // "パスワードによるプロテクト(Rﾛ)"
    {"BUTTON", IDC_PROTECT,
     "\x83p\x83X\x83\x8F\x81[\x83h\x82\xC9\x82\xE6\x82\xE9\x83v\x83\x8D\x83" "e\x83N\x83g("
     "\x1ER\x1F\xDB)",
     10, 15, 121, 10, kCheckBox},
    // "DOZAR スクリーン セーバー  Version 1.0" / "Copyright (C) 2026 The DOZAR developers." /
    // "All rights reserved." / "写真のスライドショーを表示します。" /
    // "設定を変えたら OK を押してください。"
    {"STATIC", IDC_STATIC,
     "DOZAR \x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[  Version 1.0\x0A"
     "Copyright (C) 2026 The DOZAR developers.\x0A"
     "All rights reserved.\x0A"
     "\x8E\xCA\x90^\x82\xCC\x83X\x83\x89\x83" "C\x83h\x83V\x83\x87\x81[\x82\xF0\x95\x5C\x8E\xA6"
     "\x82\xB5\x82\xDC\x82\xB7\x81" "B\x0A"
     "\x90\xDD\x92\xE8\x82\xF0\x95\xCF\x82\xA6\x82\xBD\x82\xE7 OK \x82\xF0\x89\x9F\x82\xB5\x82"
     "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     5, 124, 220, 44, kLabel},
    {"STATIC", IDC_STATIC, "BMP Path", 6, 102, 35, 16, kLabel},
    {"EDIT", IDC_FOLDER, "", 42, 103, 177, 15, kFolderEdit},
    // "表示時間"
    {"BUTTON", IDC_STATIC, "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4", 6, 38, 131, 56, kGroupBox},
    // "３秒", "５秒"
    {"BUTTON", IDC_SECONDS_3, "\x82R\x95" "b", 19, 52, 92, 14, kRadio},
    {"BUTTON", IDC_SECONDS_5, "\x82T\x95" "b", 19, 72, 92, 14, kRadio},
};

// "パスワードの設定"
constexpr const char* kChangePasswordCaption =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x90\xDD\x92\xE8";

// The numbers after the style are position and size in dialog units, which scale with the dialog
// font. Rows without DS_SETFONT give a null font and size 0.
const DialogResource kDialogs[] = {
    {IDD_CHANGEPASSWORD, kPromptDialog, 12, 19, 206, 83, kChangePasswordCaption, nullptr, 0,
     kChangePasswordItems},
    {IDD_GETPASSWORD, kPromptDialog, 50, 40, 185, 96, DOZAR_PLACEHOLDER_CAPTION, nullptr, 0,
     kGetPasswordItems},
    {IDD_INVALIDPASSWORD, kPromptDialog, 8, 16, 169, 57, DOZAR_PLACEHOLDER_CAPTION, nullptr, 0,
     kInvalidPasswordItems},
    {IDD_CONFIGURE, kConfigureDialog, 34, 32, 229, 172, "DRELKO TM ORIGINAL SCREEN SAVER", "System", 8,
     kConfigureItems},
};

}  // namespace

// The span views a static array, so it stays valid for the whole run and the caller frees nothing.
std::span<const platform::DialogResource> DozarDialogs() { return kDialogs; }
