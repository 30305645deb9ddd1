#include "app/console_companion.h"

namespace {

constexpr std::wstring_view kLayerVariable = L"__COMPAT_LAYER";
constexpr std::wstring_view kRunAsInvoker = L"RunAsInvoker";

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The layers of a __COMPAT_LAYER value other than the ones that decide the rights a program asks for.
std::wstring OtherLayers(std::wstring_view layers) {
  std::wstring kept;
  std::size_t i = 0;
  while (i < layers.size()) {
    while (i < layers.size() && layers[i] == L' ') ++i;
    std::size_t end = i;
    while (end < layers.size() && layers[end] != L' ') ++end;
    const std::wstring_view layer = layers.substr(i, end - i);
    const bool rights = EqualsNoCase(layer, L"RunAsInvoker") || EqualsNoCase(layer, L"RunAsAdmin") ||
                        EqualsNoCase(layer, L"RunAsHighest");
    if (!layer.empty() && !rights) kept += L" " + std::wstring(layer);
    i = end;
  }
  return kept;
}

}  // namespace

std::wstring_view ArgumentsAfterProgramName(std::wstring_view line) {
  std::size_t i = 0;
  if (!line.empty() && line[0] == L'"') {
    const std::size_t close = line.find(L'"', 1);
    i = close == std::wstring_view::npos ? line.size() : close + 1;
  } else {
    while (i < line.size() && line[i] != L' ' && line[i] != L'\t') ++i;
  }
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return line.substr(i);
}

std::wstring ProgramCommandLine(std::wstring_view programPath, std::wstring_view arguments) {
  std::wstring line = L"\"" + std::wstring(programPath) + L"\"";
  if (!arguments.empty()) line += L" " + std::wstring(arguments);
  return line;
}

std::vector<std::wstring> EnvironmentRunningAsInvoker(const std::vector<std::wstring>& environment) {
  std::vector<std::wstring> result;
  std::wstring others;
  for (const std::wstring& variable : environment) {
    // Names that start with '=' are the per-drive current directories: their name runs to the second '='.
    const std::size_t equals = variable.find(L'=', 1);
    const bool isLayer = equals != std::wstring::npos &&
                         EqualsNoCase(std::wstring_view(variable).substr(0, equals), kLayerVariable);
    if (isLayer)
      others += OtherLayers(std::wstring_view(variable).substr(equals + 1));
    else
      result.push_back(variable);
  }
  result.push_back(std::wstring(kLayerVariable) + L"=" + std::wstring(kRunAsInvoker) + others);
  return result;
}
