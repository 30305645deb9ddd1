/*
 * Records, through a WH_CALLWNDPROC hook on the constructing thread, the window each sent
 * WM_SETFOCUS goes to; the last one is kept in a file-wide variable that construction resets and
 * Last() reads.
 */
#include "tests/support/focus_spy_win.h"

namespace {

HWND lastFocused = nullptr;

}  // namespace

FocusSpy::FocusSpy() {
  lastFocused = nullptr;
  hook_ = SetWindowsHookExA(WH_CALLWNDPROC, Hook, nullptr, GetCurrentThreadId());
}

FocusSpy::~FocusSpy() {
  if (hook_) UnhookWindowsHookEx(hook_);
}

HWND FocusSpy::Last() const { return lastFocused; }

LRESULT CALLBACK FocusSpy::Hook(int code, WPARAM wParam, LPARAM lParam) {
  const auto* message = reinterpret_cast<const CWPSTRUCT*>(lParam);
  if (code == HC_ACTION && message->message == WM_SETFOCUS) lastFocused = message->hwnd;
  return CallNextHookEx(nullptr, code, wParam, lParam);
}
