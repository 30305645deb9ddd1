/*
 * Names leftover kinds, renders items as text, decides whether an item's place is in plain form,
 * and measures how deep it lies. The plain-path checks split a path on backslashes with Steps and
 * test each step on its own.
 */
#include "backup/leftover_item.h"

#include <functional>

#include "catalogue/text_rules.h"

const char* Leftover_KindName(LeftoverKind kind) {
  switch (kind) {
    case LeftoverKind::kFolder:
      return "folder";
    case LeftoverKind::kFile:
      return "file";
    case LeftoverKind::kShortcut:
      return "shortcut";
    case LeftoverKind::kKey:
      return "key";
    case LeftoverKind::kValue:
      return "value";
    case LeftoverKind::kOldValue:
      return "old value";
  }
  // Reached only for a value outside the enumeration, and gives an empty name.
  return "";
}

bool Leftover_IsRegistry(const LeftoverItem& item) {
  return item.kind == LeftoverKind::kKey || item.kind == LeftoverKind::kValue ||
         item.kind == LeftoverKind::kOldValue;
}

std::string Leftover_ItemText(const LeftoverItem& item) {
  if (!Leftover_IsRegistry(item)) return item.path;
  // A root without a label shows as "?". Example: a value V under key Software\A gives
  // "<label>\Software\A [V]".
  const char* root = UninstallSource_Label(item.root);
  std::string text = std::string(root ? root : "?") + "\\" + item.path;
  if (item.kind != LeftoverKind::kKey) text += " [" + item.valueName + "]";
  return text;
}

std::string Leftover_Line(const LeftoverItem& item) {
  return std::string(item.checked ? "x" : "-") + "\t" + Leftover_KindName(item.kind) + "\t" +
         Leftover_ItemText(item) + "\t" + item.why;
}

namespace {

bool IsPlainStep(std::string_view step) {
  // A step ending in a blank or a dot is refused because Windows drops those when it names a file,
  // which would give one place two spellings.
  if (step.empty() || step == "." || step == ".." || step.back() == ' ' || step.back() == '.') return false;
  for (char c : step)
    if ((c >= 0 && c < 32) || c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' ||
        c == '<' || c == '>' || c == '|')
      return false;
  return true;
}

// The steps of text between separators; false for an empty step anywhere (a doubled, leading or
// trailing separator).
bool Steps(std::string_view text, const std::function<bool(std::string_view)>& each) {
  for (;;) {
    const std::size_t slash = text.find('\\');
    if (!each(text.substr(0, slash))) return false;
    if (slash == std::string_view::npos) return true;
    text.remove_prefix(slash + 1);
  }
}

}  // namespace

bool Leftover_IsPlainPath(std::string_view path) {
  std::string_view rest;
  // A drive path needs at least one character after "X:\", so the drive root "C:\" is not plain.
  if (path.size() >= 4 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
      path[1] == ':' && path[2] == '\\') {
    rest = path.substr(3);
  } else if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    // The server and the share are steps too, and a path names something inside the share.
    rest = path.substr(2);
    const std::size_t server = rest.find('\\');
    // Two more backslashes are needed: "\\srv\sh" is refused, while "\\srv\sh\x" has srv, sh and x
    // checked as steps.
    if (server == std::string_view::npos || rest.find('\\', server + 1) == std::string_view::npos)
      return false;
  } else {
    return false;
  }
  return Steps(rest, IsPlainStep);
}

bool Leftover_IsPlainKeyPath(std::string_view keyPath) {
  constexpr std::string_view kSoftware = "Software\\";
  if (keyPath.size() <= kSoftware.size() || !STR_EqualNoCase(keyPath.substr(0, kSoftware.size()), kSoftware))
    return false;
  // Key steps refuse only empty steps, "." and "..", and control characters. Characters a file
  // name cannot hold are allowed here.
  return Steps(keyPath.substr(kSoftware.size()), [](std::string_view step) {
    if (step.empty() || step == "." || step == "..") return false;
    for (char c : step)
      if (c >= 0 && c < 32) return false;
    return true;
  });
}

bool Leftover_IsRestorablePlace(const LeftoverItem& item) {
  if (!Leftover_IsRegistry(item)) return Leftover_IsPlainPath(item.path);
  return UninstallSource_Label(item.root) != nullptr && Leftover_IsPlainKeyPath(item.path);
}

std::size_t Leftover_Depth(const LeftoverItem& item) {
  std::size_t steps = 0;
  for (char c : item.path)
    if (c == '\\') ++steps;
  // Each separator counts two and a value adds one, so a value sorts between its key and that
  // key's subkeys: Software\A is 2, a value in it 3, and Software\A\B 4.
  return 2 * steps + (Leftover_IsRegistry(item) && item.kind != LeftoverKind::kKey ? 1 : 0);
}
