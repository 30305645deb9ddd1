// The search page, the task pane's first page ("Search", command 812): the user types all or part of
// a program's name, optionally ticks "Only suspicious", and presses "Search" or Enter; the page lists
// the matching programs in display-name order and selects the first in the list view. Choosing a
// result selects its program there.
#pragma once

#include <windows.h>

#include "resources/resource.h"  // IDC_SEARCH_BUTTON, IDC_SEARCH_RESULTS

// The edit box takes 256 characters (UTF-16 units, as the box counts them); SearchText holds them
// all in this program's 8-bit text, up to three bytes each, and the terminator.
constexpr int kSearchTextLimit = 256;
constexpr int kSearchTextSize = kSearchTextLimit * 3 + 1;

extern HWND hWndSearchCaption;
extern HWND hWndSearchText;  // the edit box, subclassed so that Enter searches
extern HWND hWndSearchSuspiciousCheck;
extern HWND hWndSearchButton;
extern HWND hWndSearchResults;            // one entry per match: display name, item id as item data
extern char SearchText[kSearchTextSize];  // the last search's text, lower-cased
extern WNDPROC OriginalSearchWndProc;

// The page factory of the pane's page table: registers "SearchPage" and makes the page, hidden and
// of zero size, as a child of the pane.
HWND TaskPane_CreateSearchPage(HWND pane);
LRESULT CALLBACK SearchPageWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CALLBACK SearchKeywordWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Gives every control of the page the font (the pane's shared font, made anew for another DPI).
void SearchPage_SetFont(HFONT font);

void SearchPage_Go();
void SearchPage_HighlightItem();
