// Command "Create Database Report": the options dialog (separator, title line, the way to the field
// customization), the save dialog, and the delimited file.
#pragma once

#include <windows.h>

extern char cFieldSeparator;   // tab at start
extern int bPrintFieldTitles;  // 0 at start

int GUI_SaveDatabaseReport();
INT_PTR CALLBACK DbRep_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void DbRep_OnInitDialog(HWND dialog);
void DbRep_OnOk(HWND dialog);

// Writes the file of the whole list, replacing it. 1 on success; 0 when the file cannot be created
// or a write fails (the partial file is then deleted).
int DbRep_WriteToFile(const char* fileName);
