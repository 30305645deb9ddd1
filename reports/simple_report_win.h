// Command "Create Simple Report": the format dialog, the save dialog, and the file.
#pragma once

#include <windows.h>

extern int bLongFormat;  // the format chosen last in this run: 0 short, else long

int SimpleReport(HWND parent);
INT_PTR CALLBACK SimpleReport_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

// Writes the report of the whole list to fileName, replacing the file. 1 on success; 0 when the
// file cannot be created or written, in which case no file is left behind.
int WriteSimpleReport(const char* fileName);
