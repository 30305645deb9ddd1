/*
 * Drives the install-and-trace flow: a file dialog picks the installer, a small dialog takes its
 * command line, and then a modal "Tracing" dialog runs the whole recording on the window's own
 * thread. A Tracing struct, stored as the dialog's DWLP_USER, carries the session and a Phase that
 * the handlers move from kBefore through kWaiting and kPaused to kAfter and kDone. The first
 * recording starts from a posted message; a timer then polls the installer; OK starts the second
 * recording. The progress callbacks pump messages, so Cancel is seen in the middle of a walk.
 */
#include "workflows/trace_window_win.h"

#include <commctrl.h>
#include <commdlg.h>
#include <windowsx.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "backup/trace_store_win.h"
#include "catalogue/uninstall_list_win.h"
#include "resources/resource.h"
#include "shell/app_globals_win.h"
#include "workflows/trace_install.h"
#include "workflows/trace_session_win.h"
#include "workflows/trace_walk_win.h"

namespace {

constexpr const char* kCaption = "Install and Trace";
// Posted from WM_INITDIALOG so that the first recording starts from the dialog's own message loop,
// after the dialog has been set up, rather than inside its creation.
constexpr UINT kStartMessage = WM_APP + 28;
constexpr UINT_PTR kWaitTimer = 1;
constexpr UINT kWaitInterval = 100;  // ms between looks at the installer
// The progress bar's range is set to 0..kProgressRange at WM_INITDIALOG, so every position is in
// thousandths.
constexpr int kProgressRange = 1000;

// kBefore and kAfter are the two recordings, during which Cancel only sets a flag. kWaiting is the
// installer running, and kPaused is the wait for Finish.
enum class Phase { kBefore, kWaiting, kPaused, kAfter, kDone };

struct Tracing {
  std::string installer;
  std::string arguments;
  TraceSession session;
  Phase phase = Phase::kBefore;
  bool cancelled = false;
  std::string tracePath;
};

// Null until WM_INITDIALOG stores the pointer, so every handler checks it before use.
Tracing* Context(HWND dialog) { return reinterpret_cast<Tracing*>(GetWindowLongPtrA(dialog, DWLP_USER)); }

void SetStatus(HWND dialog, const char* status, const std::string& place = std::string()) {
  SetDlgItemTextA(dialog, IDC_TRACE_STATUS, status);
  SetDlgItemTextA(dialog, IDC_TRACE_PLACE, place.c_str());
}

void SetProgress(HWND dialog, int position) {
  SendDlgItemMessageA(dialog, IDC_TRACE_PROGRESS, PBM_SETPOS, position, 0);
}

// Handles what is waiting for the window (Cancel above all) while a recording runs on this thread;
// false once the user has cancelled.
bool Pump(HWND dialog, Tracing* tracing) {
  MSG message;
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // WM_QUIT is posted again so the outer message loop still sees it and quits, and the recording
    // is treated as cancelled.
    if (message.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(message.wParam));
      tracing->cancelled = true;
      break;
    }
    // IsDialogMessageA keeps keyboard navigation working, so Escape reaches IDCANCEL while a
    // recording is running.
    if (!IsDialogMessageA(dialog, &message)) {
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }
  return !tracing->cancelled;
}

// The places a recording walks, as its progress names them when it enters each.
std::vector<std::string> PlaceTexts() {
  const TracePlaces places = TraceWalk_Places();
  std::vector<std::string> texts = Trace_OutermostFolders(places.folders);
  for (const TraceKeyPlace& key : places.keys) {
    const char* root = Trace_RootName(key.root);
    texts.push_back(std::string(root ? root : "?") + "\\" + key.path);
  }
  return texts;
}

// The first recording knows no total: it moves on by the places it has entered. The second knows how
// many items the first one saw.
TraceProgress Progress(HWND dialog, Tracing* tracing, bool second) {
  // The second recording counts against the first one's item total, so it does not need the list
  // of places.
  const std::vector<std::string> places = second ? std::vector<std::string>() : PlaceTexts();
  // Shared so the count survives copies of the callback, which captures everything else by value.
  auto entered = std::make_shared<std::size_t>(0);
  return [dialog, tracing, second, places, entered](const std::string& place, std::uint64_t items) {
    int position = 0;
    if (second) {
      const std::uint64_t total = tracing->session.itemsBefore();
      // Items are clamped to the total so the bar never passes the end when more items appear
      // after the install. For example, 2500 of 5000 items gives position 500.
      position = total ? static_cast<int>(std::min<std::uint64_t>(items, total) * kProgressRange / total) : 0;
    } else {
      if (std::find(places.begin(), places.end(), place) != places.end()) ++*entered;
      // Dividing by size + 1 leaves the bar short of full after the last place. For example, 3 of
      // 9 places entered gives 3 * 1000 / 10 = 300. Only names that exactly match a place are
      // counted.
      position = places.empty() ? 0 : static_cast<int>(*entered * kProgressRange / (places.size() + 1));
    }
    SetProgress(dialog, position);
    SetDlgItemTextA(dialog, IDC_TRACE_PLACE, place.c_str());
    // A false result from Pump tells the recording to stop.
    return Pump(dialog, tracing);
  };
}

void Fail(HWND dialog, const std::string& message) {
  MessageBoxA(dialog, message.c_str(), kCaption, MB_OK | MB_ICONERROR);
  EndDialog(dialog, 0);
}

void Tracing_OnStart(HWND dialog, Tracing* tracing) {
  SetStatus(dialog, kTracingRecording);
  std::string error;
  if (!tracing->session.RecordBefore(tracing->installer, tracing->arguments, Progress(dialog, tracing, false),
                                     &error)) {
    // When the user cancelled, or the session reported no message, the dialog closes quietly with
    // 0.
    if (tracing->cancelled || error.empty()) {
      EndDialog(dialog, 0);
    } else {
      Fail(dialog, error + " Nothing was installed.");
    }
    return;
  }
  if (tracing->cancelled) {  // pressed while the last place was being finished
    tracing->session.Abandon();
    EndDialog(dialog, 0);
    return;
  }
  // Start runs the installer only after the first recording has been taken.
  if (!tracing->session.Start(&error)) {
    tracing->session.Abandon();
    Fail(dialog, error);
    return;
  }
  tracing->phase = Phase::kWaiting;
  SetStatus(dialog, kTracingWaiting, tracing->session.command());
  SendDlgItemMessageA(dialog, IDC_TRACE_PROGRESS, PBM_SETPOS, 0, 0);
  // The installer is polled every kWaitInterval instead of blocking, so the dialog keeps answering
  // Cancel.
  SetTimer(dialog, kWaitTimer, kWaitInterval, nullptr);
}

void Tracing_OnTimer(HWND dialog, Tracing* tracing) {
  // Ticks outside kWaiting are ignored. Wait(0) only looks at the installer and is true once it is
  // done.
  if (tracing->phase != Phase::kWaiting || !tracing->session.Wait(0)) return;
  KillTimer(dialog, kWaitTimer);
  tracing->phase = Phase::kPaused;
  // Only a kFailed result shows its exit code; any other result leaves the place line empty.
  const TraceResult result = Trace_ResultOf(false, tracing->session.exitCode());
  SetStatus(dialog, kTracingFinished,
            result.kind == TraceResultKind::kFailed
                ? "The installer ended with exit code " + std::to_string(result.code) + "."
                : std::string());
  // OK (Finish) is enabled and becomes the default button here, and Tracing_OnFinish acts only in
  // kPaused.
  EnableWindow(GetDlgItem(dialog, IDOK), TRUE);
  SendMessageA(dialog, DM_SETDEFID, IDOK, 0);
  SetFocus(GetDlgItem(dialog, IDOK));
}

void Tracing_OnFinish(HWND dialog, Tracing* tracing) {
  if (tracing->phase != Phase::kPaused) return;
  tracing->phase = Phase::kAfter;
  // OK is disabled because the recording pumps messages, and a second click must not re-enter the
  // finish step.
  EnableWindow(GetDlgItem(dialog, IDOK), FALSE);
  SetStatus(dialog, kTracingRecording);
  std::vector<TraceRecord> entries;
  std::string error;
  const TraceResult result = Trace_ResultOf(false, tracing->session.exitCode());
  // On success RecordAfter fills tracePath, which Trace_ShowTracingWindow hands back. The entries
  // are not used here.
  if (!tracing->session.RecordAfter(result, Progress(dialog, tracing, true), &tracing->tracePath, &entries,
                                    &error)) {
    tracing->session.Abandon();
    tracing->phase = Phase::kDone;
    if (tracing->cancelled || error.empty()) {
      EndDialog(dialog, 0);
    } else {
      Fail(dialog, error);
    }
    return;
  }
  tracing->phase = Phase::kDone;
  EndDialog(dialog, 1);
}

void Tracing_OnCancel(HWND dialog, Tracing* tracing) {
  // A recording under way notices at its next look at the window, then ends the dialog itself.
  tracing->cancelled = true;
  // In kWaiting and kPaused there is no walk to stop, so the dialog ends at once.
  if (tracing->phase == Phase::kBefore || tracing->phase == Phase::kAfter) return;
  KillTimer(dialog, kWaitTimer);
  tracing->session.Abandon();  // the installer, if it still runs, goes on
  tracing->phase = Phase::kDone;
  EndDialog(dialog, 0);
}

INT_PTR CALLBACK TracingDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_INITDIALOG:
      // lParam is the Tracing on Trace_ShowTracingWindow's stack, which lives until
      // DialogBoxParamA returns.
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      SendDlgItemMessageA(dialog, IDC_TRACE_PROGRESS, PBM_SETRANGE32, 0, kProgressRange);
      SetStatus(dialog, kTracingRecording);
      PostMessageA(dialog, kStartMessage, 0, 0);
      return TRUE;
    case kStartMessage:
      if (Tracing* tracing = Context(dialog)) Tracing_OnStart(dialog, tracing);
      return TRUE;
    case WM_TIMER:
      if (Tracing* tracing = Context(dialog); tracing && wParam == kWaitTimer)
        Tracing_OnTimer(dialog, tracing);
      return TRUE;
    case WM_COMMAND: {
      Tracing* tracing = Context(dialog);
      if (!tracing) return FALSE;
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK:
          Tracing_OnFinish(dialog, tracing);
          return TRUE;
        case IDCANCEL:
          Tracing_OnCancel(dialog, tracing);
          return TRUE;
      }
      break;
    }
    case WM_DESTROY:
      // The timer is killed on every way out, including an EndDialog reached from a failure.
      KillTimer(dialog, kWaitTimer);
      break;
  }
  return FALSE;
}

// The installer is only shown to the user; arguments are filled in on OK.
struct ArgumentsContext {
  const std::string* installer;
  std::string arguments;
};

INT_PTR CALLBACK ArgumentsDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  // Context is null for the messages that come before WM_INITDIALOG, which is why the OK branch
  // checks it.
  auto* context = reinterpret_cast<ArgumentsContext*>(GetWindowLongPtrA(dialog, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG:
      SetWindowLongPtrA(dialog, DWLP_USER, lParam);
      context = reinterpret_cast<ArgumentsContext*>(lParam);
      SetDlgItemTextA(dialog, IDC_TRACE_INSTALLER, context->installer->c_str());
      // The 2047-character limit leaves room for the terminator in the 2048-byte buffer read on
      // OK.
      SendDlgItemMessageA(dialog, IDC_TRACE_ARGUMENTS, EM_LIMITTEXT, 2047, 0);
      return TRUE;
    case WM_COMMAND:
      switch (GET_WM_COMMAND_ID(wParam, lParam)) {
        case IDOK: {
          char text[2048] = "";
          GetDlgItemTextA(dialog, IDC_TRACE_ARGUMENTS, text, sizeof text);
          if (context) context->arguments = text;
          EndDialog(dialog, IDOK);
          return TRUE;
        }
        case IDCANCEL:
          EndDialog(dialog, IDCANCEL);
          return TRUE;
      }
      break;
  }
  return FALSE;
}

bool ChooseInstaller(HWND owner, std::string* installer) {
  // nMaxFile is set to sizeof file, which counts characters for the ANSI call.
  char file[MAX_PATH * 2] = "";
  OPENFILENAMEA open = {};
  open.lStructSize = sizeof open;
  open.hwndOwner = owner;
  // Each filter is a description and pattern pair. The literal's own terminator supplies the final
  // double null.
  open.lpstrFilter = "Programs and installers (*.exe;*.msi)\0*.exe;*.msi\0All files (*.*)\0*.*\0";
  open.nFilterIndex = 1;
  open.lpstrFile = file;
  open.nMaxFile = sizeof file;
  open.lpstrTitle = kCaption;
  // OFN_NOCHANGEDIR keeps the process's current directory unchanged by the dialog.
  open.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR;
  if (!GetOpenFileNameA(&open)) return false;
  *installer = file;
  return true;
}

// Uses the stored trace's summary name when its path matches, and otherwise the installer's file
// name. For example, "C:\a\setup.exe" gives "setup.exe", and a path without a backslash stays
// whole because npos + 1 is 0.
std::string InstallName(const std::string& tracePath, const std::string& installer) {
  for (const TraceSummary& s : TraceStore_List())
    if (s.path == tracePath) return TraceSummary_Name(s);
  return installer.substr(installer.find_last_of('\\') + 1);
}

}  // namespace

int Trace_ShowTracingWindow(HWND owner, const std::string& installer, const std::string& arguments,
                            std::string* tracePath) {
  Tracing tracing;
  tracing.installer = installer;
  tracing.arguments = arguments;
  const INT_PTR result = DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_TRACING), owner,
                                         TracingDlgProc, reinterpret_cast<LPARAM>(&tracing));
  // Only 1 means a trace was written. 0 (cancel or a failure already shown) and -1 (the dialog
  // could not be made) both return 0.
  if (result != 1) return 0;
  *tracePath = tracing.tracePath;
  return 1;
}

void GUI_InstallAndTrace(HWND owner) {
  std::string installer;
  if (!ChooseInstaller(owner, &installer)) return;
  ArgumentsContext arguments = {&installer, std::string()};
  if (DialogBoxParamA(global_hInstance, MAKEINTRESOURCEA(IDD_TRACE_ARGUMENTS), owner, ArgumentsDlgProc,
                      reinterpret_cast<LPARAM>(&arguments)) != IDOK)
    return;
  std::string tracePath;
  // Returns early on cancel or failure, so the list is refreshed only after a trace was written.
  if (!Trace_ShowTracingWindow(owner, installer, arguments.arguments, &tracePath)) return;
  // The entries the installer registered join the list.
  UninstallList_RefreshItems();
  MessageBoxA(
      owner,
      ("The install of " + InstallName(tracePath, installer) + " was recorded in\r\n" + tracePath + ".")
          .c_str(),
      kCaption, MB_OK | MB_ICONINFORMATION);
}
