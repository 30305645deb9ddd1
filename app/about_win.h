// The About box of command 815 (GUI_About, app/commands_win.h). The dialog grows with its font at
// any DPI, but its banner, a bitmap control, keeps the picture's pixel size: at another DPI than 96
// the control shows a copy of the picture scaled to the dialog's DPI, freed as the dialog ends.
#pragma once

#include <windows.h>

// Shows the open About box's banner at `dpi` (the dialog's own DPI as it opens): a smoothly scaled copy
// of the dialog's bitmap, or the bitmap itself at 96 DPI or when no copy can be made. The copy shown
// before is freed.
void About_ScaleBanner(HWND dialog, int dpi);
