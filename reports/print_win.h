// Command "Print": the print dialog, the modeless progress dialog with its Abort button (the main
// window is disabled meanwhile), and one print document per copy with the names of all programs in
// columns under the title "Software Audit Report" and above the page number.
#pragma once

#include <windows.h>

extern int bPrinting;         // cleared by Abort; checked before every name and by the spooler
extern float fPrintProgress;  // share of the current copy's names printed, 0 to 1
extern HWND hAbortDlg;        // the progress dialog while a job runs

// 0 when the print dialog is cancelled, else 1 (also when the job failed or was aborted).
int GUI_Print();
// One copy as one document; 1 on success, 0 when aborted or the device failed.
int Print_DoTheJob(HDC printer);
INT_PTR CALLBACK PrintAbort_DlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
BOOL CALLBACK PrintAbortProc(HDC printer, int error);
