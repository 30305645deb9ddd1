// Command "Create Web Report": the header dialog (with the way to the field customization), the
// save dialog, and the page. The line writer here is shared with the database report.
#pragma once

#include <windows.h>

#include <string>

constexpr int kHeaderTextSize = 1024;
extern char HeaderText[kHeaderTextSize];  // the header of the next page, as the user left it

int GUI_SaveWebReport();
INT_PTR CALLBACK WebRepDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
void WebRep_DefaultHeader(HWND dialog);
// The text WebRep_DefaultHeader puts into the dialog: the computer, the user, today's date.
std::string WebRep_DefaultHeaderText();
void WebRep_ClearHeader(HWND dialog);

// Writes the page of the whole list to fileName, replacing the file. 1 on success; 0 when the file
// cannot be created or a write fails (the partial file is then deleted).
int WebRep_WriteFile(const char* fileName);

// printf-style, written in full whatever its length; 1 when every byte was written.
int WebRep_WriteLine(void* file, const char* format, ...);
// The whole content of one of the program's resources; 0 when it is missing or a write fails.
int WebRep_WriteResource(void* file, const char* type, const char* name);
