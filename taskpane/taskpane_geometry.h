// Where things sit in the task pane, in the pane's and the pages' client coordinates: the caption
// band's buttons and text, the page area, and the search page's controls. Plain numbers, so the
// rules (right and bottom edges excluded, the order in which overlapping buttons are tested) hold
// without a window.
#pragma once

struct PaneRect {
  int left, top, right, bottom;  // right and bottom excluded

  bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
};

constexpr int kCaptionBandHeight = 24;
constexpr int kCaptionBitmapWidth = 210;

enum class CaptionButton { kNone, kBack, kForward, kDropDown, kClose };

// The button a click at (x, y) hits: Back, Forward, Drop-down and Close are tried in that order.
CaptionButton TaskPane_HitTestCaption(int x, int y, int paneWidth);
PaneRect TaskPane_CaptionButtonRect(CaptionButton button, int paneWidth);
PaneRect TaskPane_CaptionTextRect(int paneWidth);
// The pane's client area less the caption band: inset by 4 left, right and bottom, 28 from the top.
PaneRect TaskPane_PageArea(int paneWidth, int paneHeight);

// The search page's controls for a page of width x height; editClientHeight is the edit box's
// client height once it is 20 pixels high (its border taken off), which places the rows below it.
struct SearchPageLayout {
  PaneRect label, edit, button, check, results;
};
SearchPageLayout SearchPage_ComputeLayout(int width, int height, int editClientHeight);
constexpr int kSearchEditHeight = 20;
