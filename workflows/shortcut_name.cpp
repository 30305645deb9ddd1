#include "workflows/shortcut_name.h"

#include <cstring>

#include "catalogue/text_rules.h"

namespace {

constexpr std::string_view kShortcutExtension = ".lnk";
constexpr std::string_view kNotFoundBefore = "Application \"";
constexpr std::string_view kNotFoundAfter =
    "\" not found in the uninstall list.\r\nTry searching using Search Panel.";

// Bytes 1 to 32 are skipped between tokens, and an unquoted token ends at any of them; bytes of 128
// and up are letters, so an unquoted C:\Users\Zoë\Desktop\Café.lnk is one token.
bool SkippedBetweenTokens(char c) { return c >= 1 && c <= 32; }

bool HasShortcutExtension(std::string_view token) {
  const std::size_t dot = token.rfind('.');
  if (dot == std::string_view::npos) return false;
  const std::string_view extension = token.substr(dot);
  if (extension.size() != kShortcutExtension.size()) return false;
  for (std::size_t i = 0; i < extension.size(); ++i) {
    if (FoldLowerA(extension[i]) != kShortcutExtension[i]) return false;
  }
  return true;
}

}  // namespace

bool ParseShortcutName(const char* commandLine, char* shortcutPath) {
  if (!commandLine) return false;
  // The working copy is the command line's first 2047 bytes, cut between characters.
  const std::string_view whole(commandLine, strnlen(commandLine, kShortcutPathSize));
  const std::string_view text = whole.substr(0, STR_CutLength(whole, kShortcutPathSize - 1));
  std::size_t at = 0;
  while (at < text.size()) {
    while (at < text.size() && SkippedBetweenTokens(text[at])) ++at;
    if (at >= text.size()) break;
    std::size_t begin;
    std::size_t end;
    if (text[at] == '"') {
      begin = at + 1;
      end = text.find('"', begin);
      if (end == std::string_view::npos) end = text.size();
    } else {
      begin = at;
      end = begin + 1;
      while (end < text.size() && !IsBlankByte(text[end])) ++end;
    }
    at = end + 1;  // the closing quote or blank belongs to no token
    const std::string_view token = text.substr(begin, end - begin);
    if (HasShortcutExtension(token)) {
      STR_CopyBounded(shortcutPath, kShortcutPathSize, token);
      return true;
    }
  }
  return false;
}

std::string ShortcutProgramName(std::string_view shortcutPath) {
  const std::size_t slash = shortcutPath.rfind('\\');
  std::string_view name = slash == std::string_view::npos ? shortcutPath : shortcutPath.substr(slash + 1);
  name = name.substr(0, name.find('.'));
  return std::string(name);
}

std::string AppNotFoundMessage(std::string_view programName) {
  constexpr std::size_t kRoomForName =
      kAppNotFoundMessageSize - 1 - kNotFoundBefore.size() - kNotFoundAfter.size();
  std::string message(kNotFoundBefore);
  message.append(programName.substr(0, STR_CutLength(programName, kRoomForName)));
  message.append(kNotFoundAfter);
  return message;
}
