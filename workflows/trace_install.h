// What tracing an install runs and how its end is judged, apart from Windows: the command line that
// runs an installer (a Windows Installer package through MsiExec.exe /i from the system folder,
// anything else itself, both with the user's arguments) and the trace's result for an exit code.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "backup/trace_file.h"

// Whether the installer is a Windows Installer package (".msi", any case).
bool Trace_IsPackage(std::string_view installer);
// "<installer>" <arguments>, or "<system folder>\msiexec.exe" /i "<installer>" <arguments>.
std::string Trace_InstallCommand(std::string_view installer, std::string_view arguments,
                                 std::string_view systemFolder);
// ok for 0, 3010 and 1641 (done, a restart needed or started); failed with the code for any other;
// timed-out when the installer ran past the limit.
TraceResult Trace_ResultOf(bool timedOut, std::uint32_t exitCode);
