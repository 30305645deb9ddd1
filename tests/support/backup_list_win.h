// The backup manager's list as its tests read and drive it.
#pragma once

#include <string>
#include <vector>

#include "tests/support/dialog_driver_win.h"

// The first column of every row, top to bottom.
std::vector<std::string> BackupList_Rows(const DialogView& dialog);
// Selects and focuses one row, as a click on it does.
void BackupList_Select(const DialogView& dialog, int row);
