// The details page, the task pane's second page ("Details", command 813): what the registry says of
// the program selected in the list view, as labelled lines in a read-only rich edit control (rich
// edit 1.0, "RICHED32.DLL"): bold labels, plain values, all in the pane's blue. The shell's selection
// handling rewrites it on every selection change, shown or not.
#pragma once

#include <windows.h>
#include <richedit.h>

extern HWND hWndDetailsText;      // the rich edit control
extern CHARFORMATA cfCharFormat;  // the format applied at the insertion point

// The page factory of the pane's page table: registers "DetailsPage" and makes the page, hidden and
// of zero size, as a child of the pane.
HWND TaskPane_CreateDetailsPage(HWND pane);
LRESULT CALLBACK DetailsPage_PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Rewrites the page for the list view's selection (or "Please select ..." without one).
void DetailsPanel_SelectionChanged();

void DetailsPage_Reset();  // no text; black, 8-point Tahoma (at the window's DPI), not bold
// After the window's DPI changed: the text written again at the new scale.
void DetailsPage_SetDpi(int dpi);
void DetailsPage_SetBold(int bold);
void DetailsPage_SetTextColor(unsigned long color);
// Appends printf-formatted text with the current format. Text that does not fit the 1024-byte format
// buffer is appended in pieces, in full.
void DetailsPage_Print(const char* format, ...);
// "label" in bold, then the value and a line break; nothing when either is absent.
void DetailsPage_WriteDetailLine(const char* label, const char* value);
