#include "taskpane/taskpane_geometry.h"

#include <initializer_list>

CaptionButton TaskPane_HitTestCaption(int x, int y, int paneWidth) {
  for (CaptionButton b :
       {CaptionButton::kBack, CaptionButton::kForward, CaptionButton::kDropDown, CaptionButton::kClose}) {
    if (TaskPane_CaptionButtonRect(b, paneWidth).Contains(x, y)) return b;
  }
  return CaptionButton::kNone;
}

PaneRect TaskPane_CaptionButtonRect(CaptionButton button, int w) {
  switch (button) {
    case CaptionButton::kBack:
      return {4, 4, 20, 20};
    case CaptionButton::kForward:
      return {24, 4, 40, 20};
    case CaptionButton::kDropDown:
      return {w - 40, 4, w - 24, 20};
    case CaptionButton::kClose:
      return {w - 20, 4, w - 4, 20};
    case CaptionButton::kNone:
      break;
  }
  return {0, 0, 0, 0};
}

PaneRect TaskPane_CaptionTextRect(int w) { return {44, 0, w - 44, kCaptionBandHeight}; }

PaneRect TaskPane_PageArea(int w, int h) { return {4, kCaptionBandHeight + 4, w - 4, h - 4}; }

SearchPageLayout SearchPage_ComputeLayout(int w, int h, int e) {
  auto box = [](int x, int y, int width, int height) { return PaneRect{x, y, x + width, y + height}; };
  SearchPageLayout layout;
  layout.label = box(8, 8, w - 16, 14);
  layout.edit = box(8, 30, w - 74, kSearchEditHeight);
  layout.button = box(w - 58, 30, 50, 20);
  layout.check = box(8, e + 38, w - 16, 14);
  layout.results = box(8, e + 60, w - 16, h - (e + 60) - 8);
  return layout;
}
