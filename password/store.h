// The password's stored form: upper-cased, then scrambled into safe bytes.
#pragma once

#include "platform/api.h"

// A password's buffer: at most 20 bytes of text and the terminating zero, typed, read
// from "control.ini" or stored.
constexpr int PASSWORD_BUFFER = 21;
constexpr int PASSWORD_MAX_LENGTH = PASSWORD_BUFFER - 1;

// Operand of the first step of each scrambling pass.
constexpr BYTE PASSWORD_KEY_BYTE = 'K';

// Upper-cases and scrambles a password text in place (at most PASSWORD_MAX_LENGTH bytes).
void PreparePassword(LPSTR text);
void ScramblePassword(LPSTR text);
// byte ^= operand (low 8 bits) when the result is a safe byte; 1 when it changed.
BOOL ScrambleStep(BYTE& byte, WORD operand);

// The stored form from "control.ini" (empty when none is set).
void ReadStoredPassword(char storedForm[PASSWORD_BUFFER]);
// Stores a prepared form (empty clears the password; the key stays).
// FALSE when the form could not be saved (GetLastError says why).
BOOL WriteStoredPassword(LPCSTR preparedForm);
