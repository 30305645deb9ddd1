// Where things sit in the task pane, in the pane's and the pages' client coordinates: the caption
// band's buttons and text, the page area, and the search page's controls. Plain numbers, so the
// rules (right and bottom edges excluded, the order in which overlapping buttons are tested) hold
// without a window. Every size is designed at 96 DPI and scaled by the DPI each function is given
// (shell/dpi_scale.h): at 144 DPI the pane is 315 pixels wide and its caption band 36 high.
#pragma once

#include "shell/dpi_scale.h"

struct PaneRect {
  int left, top, right, bottom;  // right and bottom excluded

  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

// At 96 DPI: the pane 210 pixels wide, its caption band 24 high, drawn from bitmap 300 (210 x 24).
constexpr int kTaskPaneDesignWidth = 210;
constexpr int kCaptionBandHeight = 24;
constexpr int kCaptionBitmapWidth = 210;

int TaskPane_Width(int dpi);
int TaskPane_CaptionBandHeight(int dpi);

enum class CaptionButton { kNone, kBack, kForward, kDropDown, kClose };

// The button a click at (x, y) hits: Back, Forward, Drop-down and Close are tried in that order.
CaptionButton TaskPane_HitTestCaption(int x, int y, int paneWidth, int dpi);
PaneRect TaskPane_CaptionButtonRect(CaptionButton button, int paneWidth, int dpi);
PaneRect TaskPane_CaptionTextRect(int paneWidth, int dpi);
// The pane's client area less the caption band: inset by 4 left, right and bottom, 28 from the top.
PaneRect TaskPane_PageArea(int paneWidth, int paneHeight, int dpi);

// The search page's controls for a page of width x height; editClientHeight is the edit box's
// client height once it has its height (its border taken off), which places the rows below it.
struct SearchPageLayout {
  PaneRect label, edit, button, check, results;
};
SearchPageLayout SearchPage_ComputeLayout(int width, int height, int editClientHeight, int dpi);
// The edit box's height, 20 pixels at 96 DPI.
int SearchPage_EditHeight(int dpi);
// What the check box's text leaves to the box and its gap before the text, at the DPI: the text fits
// when its width and this stay within the check box's width.
int SearchPage_CheckGlyphWidth(int dpi);
// The room a push button keeps on each side of its text.
int SearchPage_ButtonTextMargin(int dpi);
