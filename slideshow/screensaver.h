// The saver window's procedure: the slideshow's life from creation to destruction.
#pragma once

#include "platform/api.h"

LRESULT SCREENSAVERPROC(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
