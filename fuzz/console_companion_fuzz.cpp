// Feeds arbitrary text to the console companion's handling of its command line and environment. What
// it hands on is always the tail of its own command line, untouched; the environment keeps every
// variable but the compatibility layer, which it defines exactly once, starting with RunAsInvoker, and
// the caller's layer it hands on, which reads back as exactly what the caller had.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/console_companion.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring text;
  for (std::size_t i = 0; i + 1 < size; i += 2)
    text.push_back(static_cast<wchar_t>(data[i] | (data[i + 1] << 8)));
  const std::wstring_view arguments = ArgumentsAfterProgramName(text);
  if (arguments.size() > text.size() ||
      text.compare(text.size() - arguments.size(), arguments.size(), arguments) != 0)
    __builtin_trap();
  const std::wstring line = ProgramCommandLine(L"C:\\P\\Reverezaviv.exe", arguments);
  // Nothing blank follows the name it skipped, so the program sees exactly the same arguments.
  if (ArgumentsAfterProgramName(line) != arguments) __builtin_trap();

  std::vector<std::wstring> environment;
  std::wstring variable;
  for (wchar_t c : text) {
    if (c == L'\0' || c == L'\n') {
      if (!variable.empty()) environment.push_back(variable);
      variable.clear();
    } else {
      variable.push_back(c);
    }
  }
  if (!variable.empty()) environment.push_back(variable);
  const std::vector<std::wstring> result = EnvironmentForProgram(environment);
  const std::wstring layer = L"__COMPAT_LAYER=RunAsInvoker";
  const std::wstring caller = std::wstring(kCallerLayerVariable) + L"=";
  if (result.size() < 2 || result[result.size() - 2].compare(0, layer.size(), layer) != 0 ||
      result.back().compare(0, caller.size(), caller) != 0)
    __builtin_trap();
  std::size_t kept = 0;
  for (const std::wstring& v : environment)
    if (kept < result.size() - 2 && result[kept] == v) ++kept;
  if (kept != result.size() - 2) __builtin_trap();
  // The caller's own layer comes back exactly: the first __COMPAT_LAYER of its environment, or none.
  bool present = false;
  std::wstring callerLayer;
  if (!DecodeCallerLayer(std::wstring_view(result.back()).substr(caller.size()), &present, &callerLayer))
    __builtin_trap();
  bool had = false;
  std::wstring original;
  for (const std::wstring& v : environment) {
    const std::size_t equals = v.find(L'=', 1);
    if (equals == 14 && !had) {
      std::wstring name = v.substr(0, equals);
      for (wchar_t& c : name)
        if (c >= L'a' && c <= L'z') c = static_cast<wchar_t>(c - L'a' + L'A');
      if (name == L"__COMPAT_LAYER") had = true, original = v.substr(equals + 1);
    }
  }
  if (present != had || callerLayer != original) __builtin_trap();
  return 0;
}
