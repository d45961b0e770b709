// The four dialog templates: change password (2000), password prompt (2001), wrong
// password (2002) and configuration (2003). Texts are code page 932 bytes; 0x1E marks
// the shortcut letter and 0x1F the katakana shortcut after it.
#include "resources/ids.h"
#include "resources/module_resources.h"

namespace {

using platform::DialogItemResource;
using platform::DialogResource;

// "ｷｬﾝｾﾙ"
#define DOZAR_CANCEL_TEXT "\xB7\xAC\xDD\xBE\xD9"
// "<スクリーン セーバーの名前>"
#define DOZAR_PLACEHOLDER_CAPTION \
  "<\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xCC\x96\xBC\x91O>"

constexpr DialogItemResource kChangePasswordItems[] = {
    // "古いパスワード(Oｷ):"
    {"STATIC", 100, "\x8C\xC3\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h(\x1EO\x1F\xB7):", 5, 6, 110, 9,
     0x50020000},
    {"EDIT", 104, "", 118, 4, 80, 13, 0x50810020},
    // "新しいパスワード(Nｱ):"
    {"STATIC", 101, "\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h(\x1EN\x1F\xB1):", 5, 23,
     110, 9, 0x50020000},
    {"EDIT", 105, "", 118, 21, 80, 13, 0x50810020},
    // "新しいパスワードの再入力(Rｻ):"
    {"STATIC", 102,
     "\x90V\x82\xB5\x82\xA2\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x8D\xC4\x93\xFC\x97\xCD("
     "\x1ER\x1F\xBB):",
     5, 41, 110, 9, 0x50020000},
    {"EDIT", 106, "", 118, 39, 80, 13, 0x50810020},
    {"BUTTON", 1, "OK", 27, 62, 40, 14, 0x50010001},
    // "ﾍﾙﾌﾟ(Hﾍ)"
    {"BUTTON", 109, "\xCD\xD9\xCC\xDF(\x1EH\x1F\xCD)", 83, 62, 40, 14, 0x50010000},
    {"BUTTON", 2, DOZAR_CANCEL_TEXT, 139, 62, 40, 14, 0x50010000},
};

constexpr DialogItemResource kGetPasswordItems[] = {
    // "このスクリーン セーバーはパスワードによりプロテクトされています。Windows画面に戻る
    // には、このスクリーン セーバーのパスワードを入力しなければなりません。"
    {"STATIC", -1,
     "\x82\xB1\x82\xCC\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[\x82\xCD\x83p\x83X"
     "\x83\x8F\x81[\x83h\x82\xC9\x82\xE6\x82\xE8\x83v\x83\x8D\x83" "e\x83N\x83g\x82\xB3\x82\xEA"
     "\x82\xC4\x82\xA2\x82\xDC\x82\xB7\x81" "BWindows\x89\xE6\x96\xCA\x82\xC9\x96\xDF\x82\xE9"
     "\x82\xC9\x82\xCD\x81" "A\x82\xB1\x82\xCC\x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o"
     "\x81[\x82\xCC\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x93\xFC\x97\xCD\x82\xB5\x82\xC8\x82\xAF"
     "\x82\xEA\x82\xCE\x82\xC8\x82\xE8\x82\xDC\x82\xB9\x82\xF1\x81" "B",
     36, 5, 145, 42, 0x50020000},
    // "パスワード:"
    {"STATIC", 103, "\x83p\x83X\x83\x8F\x81[\x83h:", 36, 58, 45, 8, 0x50020000},
    {"EDIT", 107, "", 85, 55, 80, 14, 0x50810020},
    {"BUTTON", 1, "OK", 47, 76, 40, 14, 0x50010001},
    {"BUTTON", 2, DOZAR_CANCEL_TEXT, 110, 76, 40, 14, 0x50010000},
    {"STATIC", 108, "", 8, 3, 32, 32, 0x50000003},
};

constexpr DialogItemResource kInvalidPasswordItems[] = {
    {"STATIC", 108, "", 3, 3, 0, 0, 0x50000003},
    // "パスワードが正しくありません。\nパスワードをもう一度入力してください。"
    {"STATIC", -1,
     "\x83p\x83X\x83\x8F\x81[\x83h\x82\xAA\x90\xB3\x82\xB5\x82\xAD\x82\xA0\x82\xE8\x82\xDC\x82"
     "\xB9\x82\xF1\x81" "B\x0A\x83p\x83X\x83\x8F\x81[\x83h\x82\xF0\x82\xE0\x82\xA4\x88\xEA\x93x"
     "\x93\xFC\x97\xCD\x82\xB5\x82\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     27, 8, 125, 24, 0x50020000},
    {"BUTTON", 1, "OK", 65, 39, 40, 14, 0x50010001},
};

constexpr DialogItemResource kConfigureItems[] = {
    {"BUTTON", 1, "OK", 147, 43, 35, 14, 0x50030001},
    {"BUTTON", 2, DOZAR_CANCEL_TEXT, 187, 43, 35, 14, 0x50010000},
    // "パスワード オプション"
    {"BUTTON", -1, "\x83p\x83X\x83\x8F\x81[\x83h \x83I\x83v\x83V\x83\x87\x83\x93", 5, 5, 220, 30,
     0x50000007},
    // "ﾊﾟｽﾜｰﾄﾞの設定(Sｾ)..."
    {"BUTTON", 109, "\xCA\xDF\xBD\xDC\xB0\xC4\xDE\x82\xCC\x90\xDD\x92\xE8(\x1ES\x1F\xBE)...", 140,
     15, 80, 14, 0x50010000},
    // "パスワードによるプロテクト(Rﾛ)"
    {"BUTTON", 108,
     "\x83p\x83X\x83\x8F\x81[\x83h\x82\xC9\x82\xE6\x82\xE9\x83v\x83\x8D\x83" "e\x83N\x83g("
     "\x1ER\x1F\xDB)",
     10, 15, 121, 10, 0x50010003},
    // "DOZAR スクリーン セーバー  Version 1.0" / "Copyright (C) 2026 The DOZAR developers." /
    // "All rights reserved." / "写真のスライドショーを表示します。" /
    // "設定を変えたら OK を押してください。"
    {"STATIC", -1,
     "DOZAR \x83X\x83N\x83\x8A\x81[\x83\x93 \x83Z\x81[\x83o\x81[  Version 1.0\x0A"
     "Copyright (C) 2026 The DOZAR developers.\x0A"
     "All rights reserved.\x0A"
     "\x8E\xCA\x90^\x82\xCC\x83X\x83\x89\x83" "C\x83h\x83V\x83\x87\x81[\x82\xF0\x95\x5C\x8E\xA6"
     "\x82\xB5\x82\xDC\x82\xB7\x81" "B\x0A"
     "\x90\xDD\x92\xE8\x82\xF0\x95\xCF\x82\xA6\x82\xBD\x82\xE7 OK \x82\xF0\x89\x9F\x82\xB5\x82"
     "\xC4\x82\xAD\x82\xBE\x82\xB3\x82\xA2\x81" "B",
     5, 124, 220, 44, 0x50020000},
    {"STATIC", -1, "BMP Path", 6, 102, 35, 16, 0x50020000},
    {"EDIT", 1003, "", 42, 103, 177, 15, 0x50810080},
    // "表示時間"
    {"BUTTON", -1, "\x95\x5C\x8E\xA6\x8E\x9E\x8A\xD4", 6, 38, 131, 56, 0x50000007},
    // "３秒", "５秒"
    {"BUTTON", 1000, "\x82R\x95" "b", 19, 52, 92, 14, 0x50000009},
    {"BUTTON", 1001, "\x82T\x95" "b", 19, 72, 92, 14, 0x50000009},
};

// "パスワードの設定"
constexpr const char* kChangePasswordCaption =
    "\x83p\x83X\x83\x8F\x81[\x83h\x82\xCC\x90\xDD\x92\xE8";

const DialogResource kDialogs[] = {
    {IDD_CHANGEPASSWORD, 0x80C80080, 12, 19, 206, 83, kChangePasswordCaption, nullptr, 0,
     kChangePasswordItems},
    {IDD_GETPASSWORD, 0x80C80080, 50, 40, 185, 96, DOZAR_PLACEHOLDER_CAPTION, nullptr, 0,
     kGetPasswordItems},
    {IDD_INVALIDPASSWORD, 0x80C80080, 8, 16, 169, 57, DOZAR_PLACEHOLDER_CAPTION, nullptr, 0,
     kInvalidPasswordItems},
    {IDD_CONFIGURE, 0x90C800C0, 34, 32, 229, 172, "DRELKO TM ORIGINAL SCREEN SAVER", "System", 8,
     kConfigureItems},
};

}  // namespace

std::span<const platform::DialogResource> DozarDialogs() { return kDialogs; }
