// The task pane: the panel at the left (210 pixels wide at 96 DPI, scaled by the DPI) of the main window with
// its two pages, "Search" (search_page_win.cpp) and "Details" (details_page_win.cpp), one shown at a time
// below a caption band with back, forward, a switch menu and close. This module owns the pane window
// "ComTasks", the page table, page switching, showing and hiding, and the look every page shares: the
// background brush, the text colours and the shared font.
//
// The main window creates the shared font and brush before anything else, the pane after the status
// bar, and lays the pane out while bTaskPaneVisible (shell/app_globals_win.h) is set; the pane asks for a
// new layout by sending the main window a size message.
#pragma once

#include <windows.h>

struct TaskPanePage {
  unsigned long nCommandId;          // the command that activates the page (812, 813)
  HWND (*pfnCreatePage)(HWND pane);  // makes the page window, a child of the pane
  HWND hWndPage;
  const char* lpszCaption;
};

constexpr int kTaskPanePageCount = 2;
extern TaskPanePage TaskPanePages[kTaskPanePageCount];
extern int nActiveTaskPanePage;  // index into TaskPanePages; -1 until a page is activated
extern HMENU hMenuSwitchPanel;   // the caption band's switch menu

// Created once before the main window, deleted after the message loop.
extern HFONT fntTaskPaneDefault;  // Tahoma 8 pt at the window's DPI, the search page's controls
extern HBRUSH hbrshTaskPaneBg;

constexpr COLORREF kTaskPaneBackground = RGB(214, 223, 247);
constexpr COLORREF kTaskPaneBlue = RGB(33, 93, 198);  // caption and label text

// Tahoma 8 points at the DPI, of the weight (FW_NORMAL for the shared font, FW_BOLD for the caption).
HFONT TaskPane_CreateFont(int dpi, int weight);
// False when the font cannot be made; start-up then fails. Made for nWindowDpi (shell/dpi_win.h).
int TaskPane_CreateSharedFonts();
// After the window's DPI changed (nWindowDpi is already the new one): the shared font made anew and
// handed to the pages' controls, the pages laid out again and the caption band redrawn at the new
// scale.
void TaskPane_SetDpi(int dpi);
void TaskPane_DeleteSharedFonts();

// Registers "ComTasks" and creates the pane (both pages made, "Search" active) as a visible child of
// the main window at size 0; stores it in hWndTaskPane. Null on failure.
HWND TaskPane_CreateWindow(HWND mainWindow);
// Shows the page of the command (812 or 813), showing the pane first when it was hidden. Other ids
// do nothing.
void TaskPane_ActivatePage(unsigned long commandId);

// Registers a page window class (arrow cursor, button-face background, class style 0; a class that
// is already registered is taken as it is) and creates the page as a hidden child of the pane with
// no title and zero size: the pane places and shows it. The page factories of the table use it.
HWND TaskPane_CreatePageWindow(HWND pane, const char* className, WNDPROC pageProc);

LRESULT CALLBACK TaskPane_WndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// What every page window does with the messages it does not handle itself: painting in the pane's
// colour, and the pane's colours for labels, check boxes and buttons.
LRESULT CALLBACK TaskPane_DefaultPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
HBRUSH TaskPane_OnCtlColor(HDC dc, HWND control);
void TaskPane_OnPaintPage(HWND page);
