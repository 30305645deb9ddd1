// What a path or a text of an entry of the machine's 64-bit view means to this 32-bit program on
// 64-bit Windows (WOW64). Such an entry was written by a 64-bit installer for 64-bit Windows, where
// %ProgramFiles% is the 64-bit "Program Files" and System32 the 64-bit system folder. A 32-bit process
// gets the 32-bit values of those variables, and its System32 is silently the 32-bit SysWOW64: read
// plainly, the entry's uninstaller is looked for (and started) in the wrong place. The text work here
// is platform-free; native_view_win.h applies it.
#pragma once

#include <string>
#include <string_view>

// The file system an entry's paths are read in (native_view_win.h).
enum class FileView {
  Process,  // as this process sees the machine
  Native,   // as a 64-bit program sees it (only under WOW64; elsewhere the same as Process)
};

// The text with its %NAME% references to variables whose value differs under WOW64 turned into
// references to the 64-bit values that WOW64 keeps beside them: ProgramFiles -> ProgramW6432,
// CommonProgramFiles -> CommonProgramW6432, PROCESSOR_ARCHITECTURE -> PROCESSOR_ARCHITEW6432 (names
// compare without regard to A-Z case). References are read as the platform's expansion reads them:
// a percent sign opens one and the next percent sign closes it, whether the name is defined or not;
// a percent sign without a closing one is text.
std::string ReferencesFor64BitView(std::string_view text);

// The path by which a 32-bit process under WOW64 reaches a file of the 64-bit system folder:
// "<windows>\System32\..." becomes "<windows>\Sysnative\..." (the folder compared without regard to
// A-Z case, "/" taken as "\"). Any other path comes back unchanged.
std::string SysnativePath(std::string_view path, std::string_view windowsDirectory);

// Whether `path` lies below `windowsDirectory` (compared without regard to A-Z case, "/" taken as "\"),
// where all of WOW64's redirection happens.
bool LiesInWindowsDirectory(std::string_view path, std::string_view windowsDirectory);
