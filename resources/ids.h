// Resource and control ids of the module.
#pragma once

// Strings.
constexpr unsigned IDS_PWPROTECTED = 1000;   // "PWProtected"
constexpr unsigned IDS_PROFILEFILE = 1001;   // "control.ini"
constexpr unsigned IDS_PWSECTION = 1002;     // password section
constexpr unsigned IDS_PWKEY = 1003;         // password key
constexpr unsigned IDS_PWMISMATCH = 1004;    // new and retyped differ
constexpr unsigned IDS_PWCAPTION = 1005;     // change-password box caption
constexpr unsigned IDS_PWOLDWRONG = 1006;    // old password wrong
constexpr unsigned IDS_SAVERSECTION = 1007;  // "ScreenSaver.DOZAR"
constexpr unsigned IDS_NOHELPMEMORY = 1008;  // help failed to start
constexpr unsigned IDS_HELPFILE = 1009;      // "control.hlp"
constexpr unsigned IDS_NOTSAVED = 1010;      // the settings could not be saved
constexpr unsigned IDS_NOTSAVED_FULL = 1011;     // why: the disk is full
constexpr unsigned IDS_NOTSAVED_DENIED = 1012;   // why: no right to write there
constexpr unsigned IDS_NOTSAVED_READONLY = 1013; // why: write-protected
constexpr unsigned IDS_NOTSAVED_UNSAFE = 1014;   // why: others could change the file
constexpr unsigned IDS_NOTSAVED_ERROR = 1015;    // why: any other error
constexpr unsigned IDS_NOTSAVED_RETRY = 1016;    // retry or cancel
constexpr unsigned IDS_PICTURE_FIRST = 2000; // 2000..2043 picture file names
constexpr unsigned IDS_BMPPATH = 3000;       // "BMP PATH"

// Icon.
constexpr unsigned IDI_SAVER = 100;

// Dialog templates.
constexpr unsigned IDD_CHANGEPASSWORD = 2000;
constexpr unsigned IDD_GETPASSWORD = 2001;
constexpr unsigned IDD_INVALIDPASSWORD = 2002;
constexpr unsigned IDD_CONFIGURE = 2003;

// Controls, one list per dialog template, shared by the template and its procedure.
// OK and Cancel are IDOK (1) and IDCANCEL (2) in every dialog; labels that nothing
// addresses are IDC_STATIC.
constexpr int IDC_STATIC = -1;

// Change password (2000).
enum ChangePasswordId : int {
  IDC_OLD_LABEL = 100,
  IDC_NEW_LABEL = 101,
  IDC_RETYPE_LABEL = 102,
  IDC_OLD_EDIT = 104,
  IDC_NEW_EDIT = 105,
  IDC_RETYPE_EDIT = 106,
  IDC_PASSWORD_HELP = 109,
};

// Password prompt (2001).
enum GetPasswordId : int {
  IDC_PROMPT_LABEL = 103,
  IDC_PASSWORD_EDIT = 107,
  IDC_PROMPT_ICON = 108,
};

// Wrong password (2002).
enum InvalidPasswordId : int {
  IDC_INVALID_ICON = 108,
};

// Configuration (2003).
enum ConfigureId : int {
  IDC_PROTECT = 108,
  IDC_CHANGE_PASSWORD = 109,
  IDC_SECONDS_3 = 1000,
  IDC_SECONDS_5 = 1001,
  IDC_FOLDER = 1003,
};
