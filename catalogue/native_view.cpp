/*
 * Text-only helpers for reading a 64-bit entry from a 32-bit process: rewriting %NAME% references,
 * turning System32 paths into Sysnative ones, and testing whether a path lies below the Windows
 * folder. All three compare through SamePathText. The two path functions first strip trailing
 * separators from the Windows folder, so "C:\Windows\" and "C:\Windows" behave alike.
 */
#include "catalogue/native_view.h"

#include "catalogue/text_rules.h"

namespace {

// ASCII letters folded alone, "/" read as "\": the spellings of one Windows path that matter here.
bool SamePathText(std::string_view a, std::string_view b) {
  // Texts of different length never match, so a path compares only against a spelling of exactly
  // its length.
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const char x = a[i] == '/' ? '\\' : FoldLowerA(a[i]);
    const char y = b[i] == '/' ? '\\' : FoldLowerA(b[i]);
    if (x != y) return false;
  }
  return true;
}

const char* NativeVariable(std::string_view name) {
  static const struct {
    const char* wow64;
    const char* native;
  } kVariables[] = {
      {"ProgramFiles", "ProgramW6432"},
      {"CommonProgramFiles", "CommonProgramW6432"},
      {"PROCESSOR_ARCHITECTURE", "PROCESSOR_ARCHITEW6432"},
  };
  for (const auto& v : kVariables)
    if (SamePathText(name, v.wow64)) return v.native;
  return nullptr;
}

}  // namespace

std::string ReferencesFor64BitView(std::string_view text) {
  std::string result;
  result.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t open = text.find('%', at);
    if (open == std::string_view::npos) break;
    // "%ProgramFiles%\App" becomes "%ProgramW6432%\App". In "50% off" no closing percent is found,
    // and the rest is appended as it stands.
    const std::size_t close = text.find('%', open + 1);
    if (close == std::string_view::npos) break;
    result.append(text.substr(at, open + 1 - at));
    const std::string_view name = text.substr(open + 1, close - open - 1);
    const char* native = NativeVariable(name);
    // Names outside the table are copied back unchanged, so "%%" and "%PATH%" survive as written.
    result.append(native ? std::string_view(native) : name);
    result.push_back('%');
    // Scanning resumes after the closing percent, so it cannot open the next reference: in
    // "%A%B%C%" the references are A and C, and "B" is text.
    at = close + 1;
  }
  result.append(text.substr(at));
  return result;
}

std::string SysnativePath(std::string_view path, std::string_view windowsDirectory) {
  while (!windowsDirectory.empty() && (windowsDirectory.back() == '\\' || windowsDirectory.back() == '/'))
    windowsDirectory.remove_suffix(1);
  constexpr std::string_view kSystem32 = "\\System32";
  const std::size_t folder = windowsDirectory.size() + kSystem32.size();
  // With folder "C:\Windows", "c:/windows/system32/x.exe" becomes "c:/windows\Sysnative/x.exe",
  // and "C:\Windows\System32" alone becomes "C:\Windows\Sysnative". "C:\Windows\System32x" is
  // refused by the separator check.
  if (windowsDirectory.empty() || path.size() < folder ||
      !SamePathText(path.substr(0, windowsDirectory.size()), windowsDirectory) ||
      !SamePathText(path.substr(windowsDirectory.size(), kSystem32.size()), kSystem32) ||
      (path.size() > folder && path[folder] != '\\' && path[folder] != '/'))
    return std::string(path);
  return std::string(path.substr(0, windowsDirectory.size())) + "\\Sysnative" +
         std::string(path.substr(folder));
}

bool LiesInWindowsDirectory(std::string_view path, std::string_view windowsDirectory) {
  while (!windowsDirectory.empty() && (windowsDirectory.back() == '\\' || windowsDirectory.back() == '/'))
    windowsDirectory.remove_suffix(1);
  // At least one character must follow the separator, so "C:\Windows\" itself does not lie below
  // the folder.
  return !windowsDirectory.empty() && path.size() > windowsDirectory.size() + 1 &&
         SamePathText(path.substr(0, windowsDirectory.size()), windowsDirectory) &&
         (path[windowsDirectory.size()] == '\\' || path[windowsDirectory.size()] == '/');
}
