/*
 * Turns the 96-DPI design sizes into pane and search-page rectangles at a given DPI, each function
 * scaling its numbers with Dpi_Scale. The caption buttons sit at fixed offsets from the left edge
 * (Back, Forward) and the right edge (Drop-down, Close). The search layout stacks a label, the
 * edit box beside its button, the check box, and the results, which fill down to the bottom.
 */
#include "taskpane/taskpane_geometry.h"

#include <initializer_list>

namespace {

// A client-edge border: two pixels on each side of the edit box, whatever the DPI.
constexpr int kEditBorders = 4;

}  // namespace

int TaskPane_Width(int dpi) { return Dpi_Scale(kTaskPaneDesignWidth, dpi); }

int TaskPane_CaptionBandHeight(int dpi) { return Dpi_Scale(kCaptionBandHeight, dpi); }

// At 96 DPI on a 210-wide pane, (180, 10) lands in Drop-down's {170, 4, 186, 20}. On a pane
// narrower than 80 scaled pixels the right-hand buttons overlap the left ones, and the first match
// in this order wins.
CaptionButton TaskPane_HitTestCaption(int x, int y, int paneWidth, int dpi) {
  for (CaptionButton b :
       {CaptionButton::kBack, CaptionButton::kForward, CaptionButton::kDropDown, CaptionButton::kClose}) {
    if (TaskPane_CaptionButtonRect(b, paneWidth, dpi).Contains(x, y)) return b;
  }
  return CaptionButton::kNone;
}

// kNone gets an empty rectangle, which Contains never matches.
PaneRect TaskPane_CaptionButtonRect(CaptionButton button, int w, int dpi) {
  const auto s = [dpi](int pixels) { return Dpi_Scale(pixels, dpi); };
  switch (button) {
    case CaptionButton::kBack:
      return {s(4), s(4), s(20), s(20)};
    case CaptionButton::kForward:
      return {s(24), s(4), s(40), s(20)};
    case CaptionButton::kDropDown:
      return {w - s(40), s(4), w - s(24), s(20)};
    case CaptionButton::kClose:
      return {w - s(20), s(4), w - s(4), s(20)};
    case CaptionButton::kNone:
      break;
  }
  return {0, 0, 0, 0};
}

PaneRect TaskPane_CaptionTextRect(int w, int dpi) {
  return {Dpi_Scale(44, dpi), 0, w - Dpi_Scale(44, dpi), TaskPane_CaptionBandHeight(dpi)};
}

PaneRect TaskPane_PageArea(int w, int h, int dpi) {
  const int inset = Dpi_Scale(4, dpi);
  return {inset, TaskPane_CaptionBandHeight(dpi) + inset, w - inset, h - inset};
}

int SearchPage_EditHeight(int dpi) { return Dpi_Scale(20, dpi); }

int SearchPage_CheckGlyphWidth(int dpi) { return Dpi_Scale(13 + 5, dpi); }

int SearchPage_ButtonTextMargin(int dpi) { return Dpi_Scale(6, dpi); }

// At 96 DPI, with width 200, height 300 and an edit client height of 16, the edit box spans x 8 to
// 134 and the button 142 to 192. The check box starts at y 54, and the results run from 76 to 292.
SearchPageLayout SearchPage_ComputeLayout(int w, int h, int e, int dpi) {
  const auto s = [dpi](int pixels) { return Dpi_Scale(pixels, dpi); };
  auto box = [](int x, int y, int width, int height) { return PaneRect{x, y, x + width, y + height}; };
  SearchPageLayout layout;
  layout.label = box(s(8), s(8), w - s(16), s(14));
  layout.edit = box(s(8), s(30), w - s(74), SearchPage_EditHeight(dpi));
  layout.button = box(w - s(58), s(30), s(50), s(20));
  // The rows below start 4 (scaled) pixels under the edit box's bottom, found from its client height
  // and border: E + 38 and E + 60 at 96 DPI.
  const int belowEdit = e + kEditBorders;
  layout.check = box(s(8), belowEdit + s(34), w - s(16), s(14));
  layout.results = box(s(8), belowEdit + s(56), w - s(16), h - (belowEdit + s(56)) - s(8));
  return layout;
}
