/*
 * Keeps a dialog's controls anchored while it is resized. Attach records the starting client and
 * window sizes, and Add records each control's rectangle in dialog coordinates with its anchor
 * flags. OnSize shifts or stretches each recorded control by how much the client area has grown
 * since Attach. OnGetMinMaxInfo forbids shrinking below the starting window size. Attach must come
 * before Add, because Add looks controls up in the attached dialog.
 */
#include "shell/dialog_anchors_win.h"

void DialogAnchors::Attach(HWND dialog) {
  dialog_ = dialog;
  RECT client = {}, window = {};
  GetClientRect(dialog, &client);
  GetWindowRect(dialog, &window);
  client_ = {client.right - client.left, client.bottom - client.top};
  window_ = {window.right - window.left, window.bottom - window.top};
  controls_.clear();
}

void DialogAnchors::Add(int controlId, unsigned anchors) {
  HWND control = GetDlgItem(dialog_, controlId);
  if (!control) return;
  RECT rect = {};
  GetWindowRect(control, &rect);
  // Converts screen coordinates into the dialog's client coordinates, which SetWindowPos expects
  // for a child.
  MapWindowPoints(nullptr, dialog_, reinterpret_cast<POINT*>(&rect), 2);
  controls_.push_back({controlId, anchors, rect});
}

void DialogAnchors::OnSize(HWND dialog, int clientWidth, int clientHeight) const {
  if (!dialog_ || dialog != dialog_ || controls_.empty()) return;
  const int dx = clientWidth - client_.cx, dy = clientHeight - client_.cy;
  HDWP positions = BeginDeferWindowPos(static_cast<int>(controls_.size()));
  for (const Control& control : controls_) {
    RECT rect = control.rect;
    // Example: with the client 100 wider, a right-anchored control moves 100 to the right, while a
    // stretching one keeps its left edge and widens by 100.
    if (control.anchors & kMoveWithRight) OffsetRect(&rect, dx, 0);
    if (control.anchors & kMoveWithBottom) OffsetRect(&rect, 0, dy);
    if (control.anchors & kStretchWidth) rect.right += dx;
    if (control.anchors & kStretchHeight) rect.bottom += dy;
    HWND window = GetDlgItem(dialog_, control.id);
    const UINT flags = SWP_NOZORDER | SWP_NOACTIVATE;
    // Once DeferWindowPos fails, positions is null and the remaining controls are placed one at a
    // time.
    if (positions)
      positions = DeferWindowPos(positions, window, nullptr, rect.left, rect.top, rect.right - rect.left,
                                 rect.bottom - rect.top, flags);
    else
      SetWindowPos(window, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   flags);
  }
  if (positions) EndDeferWindowPos(positions);
  InvalidateRect(dialog_, nullptr, TRUE);
}

void DialogAnchors::OnGetMinMaxInfo(HWND dialog, MINMAXINFO* info) const {
  if (!dialog_ || dialog != dialog_ || !info) return;
  info->ptMinTrackSize.x = window_.cx;
  info->ptMinTrackSize.y = window_.cy;
}
