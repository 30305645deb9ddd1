/*
 * Computes, without Windows calls, what the console companion passes on: the arguments after
 * argument 0, the program's command line, and an environment whose __COMPAT_LAYER is RunAsInvoker
 * followed by the caller's other layers. The caller's exact layer is encoded into
 * REVEREZAVIV_CALLER_LAYER by EncodeCallerLayer, and DecodeCallerLayer reads it back in the
 * program. Variable names are matched with only A-Z folded.
 */
#include "app/console_companion.h"

namespace {

constexpr std::wstring_view kLayerVariable = L"__COMPAT_LAYER";
constexpr std::wstring_view kRunAsInvoker = L"RunAsInvoker";
constexpr std::wstring_view kSet = L"set:";
constexpr std::wstring_view kUnset = L"unset";

wchar_t FoldAscii(wchar_t c) { return c >= L'A' && c <= L'Z' ? static_cast<wchar_t>(c - L'A' + L'a') : c; }

bool EqualsNoCase(std::wstring_view a, std::wstring_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The name of a "NAME=value" string. Names that start with '=' are the per-drive current directories:
// their name runs to the second '='. Empty for a string without a value.
std::wstring_view NameOf(std::wstring_view variable) {
  // The search starts at index 1, so a leading '=' belongs to the name: "=C:=C:\Work" has the name
  // "=C:". A string with no '=' after its first character gives an empty name, which never matches
  // either variable.
  const std::size_t equals = variable.find(L'=', 1);
  return equals == std::wstring_view::npos ? std::wstring_view() : variable.substr(0, equals);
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
    // Each kept layer gets a leading blank so that the result can follow RunAsInvoker directly:
    // "RunAsAdmin HighDpiAware" gives " HighDpiAware", and runs of blanks collapse to one.
    if (!layer.empty() && !rights) kept += L" " + std::wstring(layer);
    i = end;
  }
  return kept;
}

}  // namespace

std::wstring_view ArgumentsAfterProgramName(std::wstring_view line) {
  // As the C runtime parses argument 0: no backslash escapes, quotes toggle, quotes dropped.
  std::size_t i = 0;
  bool quoted = false;
  while (i < line.size()) {
    const wchar_t c = line[i];
    if (c == L'"') {
      quoted = !quoted;
    } else if (!quoted && (c == L' ' || c == L'\t')) {
      break;
    }
    ++i;
  }
  while (i < line.size() && (line[i] == L' ' || line[i] == L'\t')) ++i;
  return line.substr(i);
}

std::wstring ProgramCommandLine(std::wstring_view programPath, std::wstring_view arguments) {
  std::wstring line = L"\"" + std::wstring(programPath) + L"\"";
  if (!arguments.empty()) line += L" " + std::wstring(arguments);
  return line;
}

std::wstring EncodeCallerLayer(const std::vector<std::wstring>& environment) {
  for (const std::wstring& variable : environment) {
    const std::wstring_view name = NameOf(variable);
    // The first __COMPAT_LAYER found wins; its value is everything after the name and its '='.
    if (!name.empty() && EqualsNoCase(name, kLayerVariable))
      return std::wstring(kSet) + variable.substr(name.size() + 1);
  }
  return std::wstring(kUnset);
}

bool DecodeCallerLayer(std::wstring_view encoded, bool* present, std::wstring* layer) {
  if (encoded == kUnset) {
    *present = false;
    layer->clear();
    return true;
  }
  // Any other text returns false and leaves present and layer untouched.
  if (encoded.substr(0, kSet.size()) != kSet) return false;
  *present = true;
  layer->assign(encoded.substr(kSet.size()));
  return true;
}

std::vector<std::wstring> EnvironmentForProgram(const std::vector<std::wstring>& environment) {
  std::vector<std::wstring> result;
  std::wstring others;
  for (const std::wstring& variable : environment) {
    const std::wstring_view name = NameOf(variable);
    // Every __COMPAT_LAYER is dropped and its other layers are gathered; any
    // REVEREZAVIV_CALLER_LAYER the caller had is dropped too. Example: "__COMPAT_LAYER=RunAsAdmin
    // HighDpiAware" becomes "__COMPAT_LAYER=RunAsInvoker HighDpiAware" plus
    // "REVEREZAVIV_CALLER_LAYER=set:RunAsAdmin HighDpiAware".
    if (!name.empty() && EqualsNoCase(name, kLayerVariable))
      others += OtherLayers(std::wstring_view(variable).substr(name.size() + 1));
    else if (name.empty() || !EqualsNoCase(name, kCallerLayerVariable))
      result.push_back(variable);
  }
  result.push_back(std::wstring(kLayerVariable) + L"=" + std::wstring(kRunAsInvoker) + others);
  // The encoding is taken from the caller's environment as given, not from result, so the caller's
  // original layer is the one carried.
  result.push_back(std::wstring(kCallerLayerVariable) + L"=" + EncodeCallerLayer(environment));
  return result;
}
