// Resizable dialogs: each control keeps its distance to the edges it is anchored to, so a list can
// grow with the dialog while its buttons stay in their corner. The dialog never shrinks below the
// size it opened with, so nothing ever overlaps.
#pragma once

#include <windows.h>

#include <vector>

enum DialogAnchor : unsigned {
  kAnchorLeft = 0,      // the default: a control stays where it is
  kMoveWithRight = 1,   // keeps its distance to the right edge
  kMoveWithBottom = 2,  // keeps its distance to the bottom edge
  kStretchWidth = 4,    // its right side keeps its distance to the right edge
  kStretchHeight = 8,   // its bottom keeps its distance to the bottom edge
};

class DialogAnchors {
 public:
  // Notes the dialog's size and each anchored control's place, as the dialog is now (call it from
  // WM_INITDIALOG). Controls not added stay where they are.
  void Attach(HWND dialog);
  void Add(int controlId, unsigned anchors);
  // WM_SIZE: places the anchored controls for the new client size. Messages of any other window than
  // the one attached (one being made, before its WM_INITDIALOG) change nothing.
  void OnSize(HWND dialog, int clientWidth, int clientHeight) const;
  // WM_GETMINMAXINFO: the size the dialog opened with is the smallest it takes.
  void OnGetMinMaxInfo(HWND dialog, MINMAXINFO* info) const;

 private:
  struct Control {
    int id;
    unsigned anchors;
    RECT rect;  // in the client area as attached
  };
  HWND dialog_ = nullptr;
  SIZE client_ = {};
  SIZE window_ = {};
  std::vector<Control> controls_;
};
