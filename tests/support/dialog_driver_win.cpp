/*
 * Answers the dialogs opened on the test thread. A CBT hook notes every activated window of class
 * "#32770". A thread timer, dispatched by whichever modal loop is running, calls Tick. Tick binds
 * each new visible dialog to the first expectation still waiting for one, or closes it as
 * unexpected, then runs the bound expectation's steps in order. The static hook and timer
 * callbacks reach the single driver of the thread through activeDriver. DialogView wraps one
 * dialog handle, and it is used both for reading control state and for acting on controls the way
 * a user would.
 */
#include "tests/support/dialog_driver_win.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

namespace {

// Timer period in milliseconds; every check and step advances at most once per tick.
constexpr UINT kTickMs = 15;
constexpr DWORD kLeftOpenMs = 3000;
constexpr DWORD kFileDialogReadyMs = 5000;
// A file dialog whose file name box is not visible as this combo box is tried again through this
// edit control instead.
constexpr int kFileNameCombo = 0x47C;  // cmb13 of the Open/Save dialog
constexpr int kFileNameEdit = 0x480;   // edt1 of the old-style dialog
// Message boxes give their text control this id.
constexpr int kMessageBoxText = 0xFFFF;

// Per thread, because the hook and the timer are both bound to the creating thread and their
// callbacks carry no driver pointer.
thread_local DialogDriver* activeDriver = nullptr;

std::string WindowText(HWND window) {
  if (!window) return std::string();
  const int length = GetWindowTextLengthA(window);
  // One extra byte for the terminator GetWindowTextA writes; the resize then drops it and any
  // shortfall, and a negative or zero result gives an empty string.
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  const int got = GetWindowTextA(window, &text[0], length + 1);
  text.resize(static_cast<std::size_t>(got > 0 ? got : 0));
  return text;
}

bool IsDialogWindow(HWND window) {
  char name[16] = "";
  // The dialog class name has six characters, so a 16-byte buffer is enough to compare it; longer
  // names are truncated and simply don't match.
  GetClassNameA(window, name, sizeof name);
  return std::string(name) == "#32770";
}

BOOL CALLBACK CollectText(HWND child, LPARAM list) {
  reinterpret_cast<std::vector<std::string>*>(list)->push_back(WindowText(child));
  return TRUE;
}

bool IsRadio(HWND control) {
  const LONG type = GetWindowLongA(control, GWL_STYLE) & BS_TYPEMASK;
  return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

std::string Describe(const DialogView& view) {
  std::ostringstream text;
  text << "\"" << view.Caption() << "\" with texts [";
  bool first = true;
  for (const std::string& t : view.Texts()) {
    // Empty control texts are left out of the report to keep it readable.
    if (t.empty()) continue;
    text << (first ? "" : " | ") << "\"" << t << "\"";
    first = false;
  }
  text << "]";
  return text.str();
}

BOOL CALLBACK FindVisibleChild(HWND child, LPARAM found) {
  if (!IsWindowVisible(child)) return TRUE;
  *reinterpret_cast<bool*>(found) = true;
  return FALSE;
}

bool HasVisibleChild(HWND window) {
  bool found = false;
  EnumChildWindows(window, FindVisibleChild, reinterpret_cast<LPARAM>(&found));
  return found;
}

// Unsigned subtraction keeps this right across GetTickCount's wrap to zero.
bool Elapsed(DWORD since, DWORD limit) { return GetTickCount() - since > limit; }

}  // namespace

// DialogView ---------------------------------------------------------------------------------------

std::string DialogView::Caption() const { return WindowText(dialog_); }

std::string DialogView::Text(int controlId) const { return WindowText(GetDlgItem(dialog_, controlId)); }

std::string DialogView::MessageText() const { return Text(kMessageBoxText); }

std::vector<std::string> DialogView::Texts() const {
  std::vector<std::string> texts;
  // EnumChildWindows also visits children of children, so nested controls' texts are included.
  EnumChildWindows(dialog_, CollectText, reinterpret_cast<LPARAM>(&texts));
  return texts;
}

bool DialogView::HasControl(int controlId) const { return GetDlgItem(dialog_, controlId) != nullptr; }

bool DialogView::IsChecked(int controlId) const {
  return IsDlgButtonChecked(dialog_, controlId) == BST_CHECKED;
}

bool DialogView::IsEnabled(int controlId) const {
  HWND control = GetDlgItem(dialog_, controlId);
  return control && IsWindowEnabled(control);
}

bool DialogView::IsVisible(int controlId) const {
  HWND control = GetDlgItem(dialog_, controlId);
  return control && IsWindowVisible(control);
}

void DialogView::SetText(int controlId, const std::string& text) const {
  HWND control = GetDlgItem(dialog_, controlId);
  if (!control) {
    ADD_FAILURE() << "dialog \"" << Caption() << "\" has no control " << controlId << " to type into";
    return;
  }
  SetWindowTextA(control, text.c_str());
}

void DialogView::SetCheck(int controlId, bool checked) const {
  HWND control = GetDlgItem(dialog_, controlId);
  if (!control || !IsWindowEnabled(control)) {
    ADD_FAILURE() << "dialog \"" << Caption() << "\": button " << controlId
                  << (control ? " is disabled" : " does not exist");
    return;
  }
  if (IsRadio(control) && checked) {
    // Walks the group forward from this radio until it comes back round or the walk ends, clearing
    // every other radio, as a click on an auto radio button does.
    for (HWND other = GetNextDlgGroupItem(dialog_, control, FALSE); other && other != control;
         other = GetNextDlgGroupItem(dialog_, other, FALSE)) {
      if (IsRadio(other)) SendMessageA(other, BM_SETCHECK, BST_UNCHECKED, 0);
    }
  }
  SendMessageA(control, BM_SETCHECK, checked ? BST_CHECKED : BST_UNCHECKED, 0);
  // Posted, not sent, so the dialog's handler runs later from its own loop and not inside this
  // step.
  PostMessageA(dialog_, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

bool DialogView::Press(int controlId) const {
  HWND control = GetDlgItem(dialog_, controlId);
  if (control && !IsWindowEnabled(control)) {
    ADD_FAILURE() << "dialog \"" << Caption() << "\": button " << controlId << " is disabled";
    return false;
  }
  // IDCANCEL is posted even without such a button, since dialogs take it as the close or Escape
  // command.
  if (!control && controlId != IDCANCEL) {
    ADD_FAILURE() << "dialog \"" << Caption() << "\" has no button " << controlId;
    return false;
  }
  PostMessageA(dialog_, WM_COMMAND, MAKEWPARAM(controlId, BN_CLICKED), reinterpret_cast<LPARAM>(control));
  return true;
}

// Expectation --------------------------------------------------------------------------------------

Expectation& Expectation::WithText(std::string fragment) {
  fragment_ = std::move(fragment);
  return *this;
}

Expectation& Expectation::Check(std::function<void(DialogView&)> check) {
  steps_.push_back({Kind::kCheck, 0, {}, false, std::move(check)});
  return *this;
}

Expectation& Expectation::SetText(int controlId, std::string text) {
  steps_.push_back({Kind::kSetText, controlId, std::move(text), false, nullptr});
  return *this;
}

Expectation& Expectation::SetCheck(int controlId, bool checked) {
  steps_.push_back({Kind::kSetCheck, controlId, {}, checked, nullptr});
  return *this;
}

Expectation& Expectation::SetFileName(std::string path) {
  steps_.push_back({Kind::kSetFileName, 0, std::move(path), false, nullptr});
  return *this;
}

Expectation& Expectation::Press(int controlId) {
  steps_.push_back({Kind::kPress, controlId, {}, false, nullptr});
  return *this;
}

Expectation& Expectation::WaitUntil(std::function<bool(DialogView&)> condition, DWORD timeoutMs) {
  // The condition and timeout are set after the aggregate, since the initializer stops at the
  // check function.
  Step step = {Kind::kWaitUntil, 0, {}, false, nullptr};
  step.condition = std::move(condition);
  step.timeoutMs = timeoutMs;
  steps_.push_back(std::move(step));
  return *this;
}

std::string Expectation::Describe() const {
  std::string text = "\"" + caption_ + "\"";
  if (!fragment_.empty()) text += " with text \"" + fragment_ + "\"";
  return text;
}

// DialogDriver -------------------------------------------------------------------------------------

DialogDriver::DialogDriver() : leftOpenMs_(kLeftOpenMs), fileDialogReadyMs_(kFileDialogReadyMs) {
  // The driver pointer is overwritten regardless; the older driver then no longer gets ticks.
  if (activeDriver) ADD_FAILURE() << "a second DialogDriver on the same thread";
  activeDriver = this;
  hook_ = SetWindowsHookExA(WH_CBT, CbtProc, nullptr, GetCurrentThreadId());
  // A timer with no window is delivered as WM_TIMER to the thread's queue, so it only fires while
  // some message loop on this thread dispatches.
  timer_ = SetTimer(nullptr, 0, kTickMs, TimerProc);
  // The leftover search's progress window comes and goes with the search, which any uninstall ends with.
  Ignore("Looking for Leftovers");
  EXPECT_NE(nullptr, hook_);
  EXPECT_NE(0u, timer_);
}

DialogDriver::~DialogDriver() {
  // Running the check here means expectations left unanswered still fail a test that never called
  // AllAnswered.
  if (!verified_) AllAnswered();
  if (timer_) KillTimer(nullptr, timer_);
  if (hook_) UnhookWindowsHookEx(hook_);
  if (activeDriver == this) activeDriver = nullptr;
}

void DialogDriver::SetPatience(DWORD leftOpenMs, DWORD fileDialogReadyMs) {
  leftOpenMs_ = leftOpenMs;
  fileDialogReadyMs_ = fileDialogReadyMs;
}

void DialogDriver::Ignore(std::string caption) { ignored_.push_back(std::move(caption)); }

Expectation& DialogDriver::Expect(std::string caption) {
  // A deque keeps earlier references valid when later expectations are appended.
  expectations_.push_back(Expectation(std::move(caption)));
  return expectations_.back();
}

bool DialogDriver::AllAnswered() {
  verified_ = true;
  bool all = true;
  for (Expectation& e : expectations_) {
    if (!e.appeared_) {
      ADD_FAILURE() << "expected dialog " << e.Describe() << " never appeared";
      // Marking it as appeared and done means later calls neither report it again nor let
      // TakeNewDialogs bind a dialog to it.
      e.appeared_ = e.done_ = true;  // reported once
      all = false;
    } else if (!e.done_) {
      ADD_FAILURE() << "dialog " << e.Describe() << " closed before all its steps ran";
      e.done_ = true;
      all = false;
    }
  }
  return all && unexpected_ == 0;
}

LRESULT CALLBACK DialogDriver::CbtProc(int code, WPARAM wParam, LPARAM lParam) {
  // For HCBT_ACTIVATE, wParam is the window being activated.
  if (code == HCBT_ACTIVATE && activeDriver) activeDriver->OnActivate(reinterpret_cast<HWND>(wParam));
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

void CALLBACK DialogDriver::TimerProc(HWND, UINT, UINT_PTR, DWORD) {
  if (activeDriver) activeDriver->Tick();
}

void DialogDriver::OnActivate(HWND window) {
  // Each dialog is activated twice as it opens, and again whenever a nested one closes.
  if (!window || !IsDialogWindow(window) || Known(window)) return;
  // Repeated activations of one window are noted only once.
  if (std::find(activated_.begin(), activated_.end(), window) == activated_.end())
    activated_.push_back(window);
}

bool DialogDriver::Known(HWND window) const {
  return std::find(handled_.begin(), handled_.end(), window) != handled_.end();
}

bool DialogDriver::Matches(const Expectation& e, HWND window) const {
  const DialogView view(window);
  if (view.Caption() != e.caption_) return false;
  if (e.fragment_.empty()) return true;
  for (const std::string& text : view.Texts()) {
    if (text.find(e.fragment_) != std::string::npos) return true;
  }
  return false;
}

void DialogDriver::Close(HWND window, const std::string& why) {
  ADD_FAILURE() << why;
  EndDialog(window, IDCANCEL);
}

void DialogDriver::TakeNewDialogs() {
  std::vector<HWND> fresh;
  // Swapping empties the queue first, so windows pushed back below and windows activated during
  // this pass are kept for the next tick.
  fresh.swap(activated_);
  for (HWND window : fresh) {
    if (!IsWindow(window) || Known(window)) continue;
    if (!IsWindowVisible(window)) {
      activated_.push_back(window);  // not shown yet: look again on the next tick
      continue;
    }
    // Ignored dialogs are still recorded as handled and seen, so they are neither matched nor
    // closed later.
    handled_.push_back(window);
    const DialogView view(window);
    seen_.push_back(view.Caption());
    if (std::find(ignored_.begin(), ignored_.end(), view.Caption()) != ignored_.end()) continue;
    Expectation* next = nullptr;
    // Only the earliest unbound expectation is a candidate; for example, with "Error" still
    // unbound, an "Info" box is unexpected even when a later expectation names it.
    for (Expectation& e : expectations_) {
      if (!e.appeared_) {
        next = &e;
        break;
      }
    }
    if (next && Matches(*next, window)) {
      next->appeared_ = true;
      next->window_ = window;
      // Starts the clock used by the readiness and wait limits.
      next->waitingSince_ = GetTickCount();
      continue;
    }
    ++unexpected_;
    Close(window, "unexpected dialog " + Describe(view) + "; expected " +
                      (next ? next->Describe() : std::string("no further dialog")));
  }
}

void DialogDriver::RunSteps(Expectation& e) {
  // The dialog closed on its own; when steps remain, that is a failure, and the expectation counts
  // as done either way.
  if (!IsWindow(e.window_)) {
    if (e.next_ < e.steps_.size())
      ADD_FAILURE() << "dialog " << e.Describe() << " closed before all its steps ran";
    e.done_ = true;
    return;
  }
  // While the dialog is disabled no step runs and no readiness limit is checked.
  if (!IsWindowEnabled(e.window_)) return;  // a nested dialog is up; wait for it
  // An Open/Save dialog is activated before it has made its controls; nothing can be done to it
  // (not even Cancel) until they are shown.
  if (!HasVisibleChild(e.window_)) {
    // Timed from the binding, so with the default 5000 ms, a file dialog still showing no controls
    // 5 s after it was bound is closed.
    if (Elapsed(e.waitingSince_, fileDialogReadyMs_)) {
      e.done_ = true;
      Close(e.window_, "dialog " + e.Describe() + " never showed its controls");
    }
    return;
  }
  DialogView view(e.window_);
  while (e.next_ < e.steps_.size()) {
    Expectation::Step& step = e.steps_[e.next_];
    if (step.kind == Expectation::Kind::kSetFileName) {
      HWND box = GetDlgItem(e.window_, kFileNameCombo);
      if (!box || !IsWindowVisible(box)) box = GetDlgItem(e.window_, kFileNameEdit);
      if (!box || !IsWindowVisible(box)) {
        if (Elapsed(e.waitingSince_, fileDialogReadyMs_)) {
          e.done_ = true;
          Close(e.window_, "file dialog " + e.Describe() + " never showed its file name box");
        }
        return;
      }
      // The step is advanced before the text is set, like the other steps, and the loop goes
      // straight on, since setting the text posts nothing.
      ++e.next_;
      SetWindowTextA(box, step.text.c_str());
      continue;
    }
    if (step.kind == Expectation::Kind::kWaitUntil) {
      // While the condition fails, the timeout is measured from the previous step or the binding;
      // for example, with a 60000 ms limit, a step bound at tick 1000 fails once the tick passes
      // 61000.
      if (!step.condition(view)) {
        if (Elapsed(e.waitingSince_, step.timeoutMs)) {
          e.done_ = true;
          Close(e.window_, "dialog " + e.Describe() + " never came to what a step waited for");
        }
        return;
      }
      ++e.next_;
      e.waitingSince_ = GetTickCount();
      continue;
    }
    // Advanced before the step runs: a step that opens a nested dialog re-enters the driver.
    ++e.next_;
    // A new step restarts the clock that the left-open limit in Tick compares against.
    e.waitingSince_ = GetTickCount();
    switch (step.kind) {
      case Expectation::Kind::kCheck:
        step.check(view);
        break;
      case Expectation::Kind::kSetText:
        view.SetText(step.controlId, step.text);
        break;
      case Expectation::Kind::kSetCheck:
        view.SetCheck(step.controlId, step.flag);
        break;
      case Expectation::Kind::kPress:
        view.Press(step.controlId);
        // A press that ends the list marks the expectation done now; its clock then decides how
        // long the dialog may stay open.
        if (e.next_ >= e.steps_.size()) e.done_ = true;
        return;  // the press is handled before the next steps run
      case Expectation::Kind::kSetFileName:
      case Expectation::Kind::kWaitUntil:
        break;
    }
    // A check or control change that closed the dialog ends the run, and the remaining steps are
    // skipped with the expectation marked done.
    if (!IsWindow(e.window_)) break;
  }
  e.done_ = true;
}

void DialogDriver::Tick() {
  // Closed dialogs are forgotten, so a later one that gets the same handle is not taken for them.
  handled_.erase(std::remove_if(handled_.begin(), handled_.end(), [](HWND w) { return !IsWindow(w); }),
                 handled_.end());
  // New dialogs are bound before steps run, so a dialog bound in this tick gets its first steps in
  // this same tick.
  TakeNewDialogs();
  for (std::size_t i = 0; i < expectations_.size(); ++i) {
    Expectation& e = expectations_[i];
    if (!e.window_) continue;
    if (e.done_ && !IsWindow(e.window_)) {
      // A closed dialog is released, so later ticks skip this expectation.
      e.window_ = nullptr;
      continue;
    }
    if (!e.done_) {
      RunSteps(e);
      continue;
    }
    // Answered, yet still open and not waiting on a nested dialog: nothing will close it.
    if (IsWindow(e.window_) && IsWindowVisible(e.window_) && IsWindowEnabled(e.window_) &&
        Elapsed(e.waitingSince_, leftOpenMs_)) {
      HWND window = e.window_;
      e.window_ = nullptr;
      // The window is cleared before closing, so this expectation is reported only once.
      Close(window, "dialog " + e.Describe() + " was still open after its last step");
    }
  }
}
