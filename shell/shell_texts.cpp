/*
 * Builds error texts of any length by measuring before writing, and derives the help file's path
 * from the executable's path.
 */
#include "shell/shell_texts.h"

#include <cstdio>
#include <vector>

std::string FormatErrorTextV(const char* format, va_list args) {
  if (!format) return std::string();
  va_list measure;
  // The measuring call uses up its va_list, so it gets a copy and args stays unread for the real
  // write.
  va_copy(measure, args);
  const int needed = std::vsnprintf(nullptr, 0, format, measure);
  va_end(measure);
  // A format error (negative) or an empty result gives an empty string.
  if (needed <= 0) return std::string();
  std::vector<char> text(static_cast<std::size_t>(needed) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return std::string(text.data(), static_cast<std::size_t>(needed));
}

std::string FormatErrorText(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = FormatErrorTextV(format, args);
  va_end(args);
  return text;
}

std::string HelpFilePathFor(std::string_view exePath) {
  const std::size_t slash = exePath.rfind('\\');
  if (slash == std::string_view::npos) return kHelpFileName;
  return std::string(exePath.substr(0, slash)) + "\\" + kHelpFileName;
}
