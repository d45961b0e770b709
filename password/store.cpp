// The password's stored form: the typed text upper-cased, then run through two
// chained passes of steps that can only ever produce safe bytes.
#include "password/store.h"

#include "resources/shared_strings.h"

BOOL ScrambleStep(BYTE& byte, WORD operand) {
  const BYTE v = static_cast<BYTE>(byte ^ (operand & 0xFF));
  // Control bytes, blanks, the zero byte, "=", "[" and "]" would break the profile
  // line; most of 0x7F..0x9F are lead bytes or unprintable.
  if (v <= 0x20 || (v >= 0x7F && v <= 0x90) || (v >= 0x93 && v <= 0x9F) || v == 0x3D ||
      v == 0x5B || v == 0x5D)
    return 0;
  byte = v;
  return 1;
}

void ScramblePassword(LPSTR text) {
  const int len = lstrlen(text);
  if (len == 0) return;
  const int passes = len >= 2 ? 2 : 1;
  auto at = [text](int j) -> BYTE& { return reinterpret_cast<BYTE&>(text[j]); };
  for (int pass = 0; pass < passes; ++pass) {
    const bool forward = pass == 0;
    const int first = forward ? 0 : len - 1;
    const int step = forward ? 1 : -1;
    for (int j = first; forward ? j < len : j >= 0; j += step) {
      BYTE b = at(j);
      ScrambleStep(b, static_cast<WORD>(len));
      if (j == first) {
        ScrambleStep(b, PASSWORD_KEY_BYTE);
      } else {
        ScrambleStep(b, static_cast<WORD>(j));
        ScrambleStep(b, at(j - step));  // the neighbour as this pass rewrote it
      }
      at(j) = b;
    }
  }
}

void PreparePassword(LPSTR text) {
  AnsiUpper(text);
  ScramblePassword(text);
}

void ReadStoredPassword(char storedForm[PASSWORD_BUFFER]) {
  GetPrivateProfileString(SharedStrings.passwordSection, SharedStrings.passwordKey, "",
                          storedForm, PASSWORD_BUFFER, SharedStrings.profileFile);
}

BOOL WriteStoredPassword(LPCSTR preparedForm) {
  return WritePrivateProfileString(SharedStrings.passwordSection, SharedStrings.passwordKey,
                            preparedForm, SharedStrings.profileFile);
}
