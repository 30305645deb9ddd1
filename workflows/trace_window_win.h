// Install and trace from the window (command 823, File menu "Install and &Trace ..."): an open dialog
// for the installer (programs and Windows Installer packages), its optional command line (dialog 228),
// then the "Tracing" window (229), which records the machine, waits for the installer and every
// process it starts (trace_session_win.h), and then waits for the user: "Finish" records again, so a
// first start of the program made in that pause is in the trace too, and writes the trace; "Cancel"
// keeps nothing at any moment, and never ends the installer. A written trace is named in a message and
// the uninstall list is read again, so the new entries show.
#pragma once

#include <windows.h>

#include <string>

// The texts the "Tracing" window shows, in the order it shows them.
constexpr const char* kTracingRecording = "Recording the machine ...";
constexpr const char* kTracingWaiting = "Waiting for the installer ...";
constexpr const char* kTracingFinished =
    "The installer has finished. Run the program once now if its first start should be recorded too, then "
    "click Finish.";

// Command 823.
void GUI_InstallAndTrace(HWND owner);

// The "Tracing" window alone, for an installer already chosen: 1 and *tracePath when a trace was
// written, 0 when cancelled or failed (the failure already shown).
int Trace_ShowTracingWindow(HWND owner, const std::string& installer, const std::string& arguments,
                            std::string* tracePath);
