// The text work of the console companion Reverezaviv.com (console_companion_win.cpp): what of its
// own command line it hands on, and the environment it gives the program. Platform-free; wide text,
// since the companion passes on exactly what it was given, whatever the code page.
//
// The program runs at the console's own rights (the RunAsInvoker compatibility layer), but what the
// program starts in turn, the uninstallers above all, must run exactly as the caller would have run
// them: the companion hands the caller's own __COMPAT_LAYER (or its absence) on in
// REVEREZAVIV_CALLER_LAYER, and the program puts it back in its environment (caller_layer_win.h)
// before it starts anything.
#pragma once

#include <string>
#include <string_view>
#include <vector>

constexpr wchar_t kCallerLayerVariable[] = L"REVEREZAVIV_CALLER_LAYER";

// The command line after the program's own name, found as the C runtime finds where argument 0 ends:
// a double quote anywhere in the name opens or closes a quoted run, and the name ends at the first
// blank or tab outside one ("C:\"Program Files"\R\Reverezaviv.com /x" hands on "/x"). The blanks
// after the name are dropped; the rest is kept byte for byte, quotes and all.
std::wstring_view ArgumentsAfterProgramName(std::wstring_view commandLine);

// The command line for the program: its quoted path, then the arguments as they were.
std::wstring ProgramCommandLine(std::wstring_view programPath, std::wstring_view arguments);

// The environment for the program, as "NAME=value" strings: __COMPAT_LAYER set to RunAsInvoker (so
// that Windows starts the program at the caller's own rights instead of asking for elevation), with
// the caller's other layers kept after it (RunAsAdmin and RunAsHighest, which would contradict it, go),
// and REVEREZAVIV_CALLER_LAYER holding the caller's own layer exactly (EncodeCallerLayer); both last in
// the list. A REVEREZAVIV_CALLER_LAYER of the caller's own is replaced.
std::vector<std::wstring> EnvironmentForProgram(const std::vector<std::wstring>& environment);

// The caller's __COMPAT_LAYER as REVEREZAVIV_CALLER_LAYER carries it: "set:" and the value exactly
// (which may be empty), or "unset" when the caller has none.
std::wstring EncodeCallerLayer(const std::vector<std::wstring>& environment);
// Reads it back; false for a text the companion never writes (the variable is then of no meaning).
bool DecodeCallerLayer(std::wstring_view encoded, bool* present, std::wstring* layer);
