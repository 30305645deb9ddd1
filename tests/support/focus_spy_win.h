// Which window of this thread was last given the keyboard focus, read from the WM_SETFOCUS messages
// while the spy lives. Tests ask this rather than GetFocus(): tests in other processes, run side by
// side, may take the foreground (and with it this thread's focus) at any moment.
#pragma once

#include <windows.h>

class FocusSpy {
 public:
  FocusSpy();
  ~FocusSpy();
  FocusSpy(const FocusSpy&) = delete;
  FocusSpy& operator=(const FocusSpy&) = delete;

  // The window that received WM_SETFOCUS last, or null when none did since the spy was made.
  HWND Last() const;

 private:
  static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam);
  HHOOK hook_ = nullptr;
};
