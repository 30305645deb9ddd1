#include "backup/leftover_item.h"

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
  }
  return "";
}

const char* Leftover_RootName(int root) {
  switch (root) {
    case kLeftoverHKLM:
      return "HKLM";
    case kLeftoverHKLM64:
      return "HKLM64";
    case kLeftoverHKCU:
      return "HKCU";
  }
  return nullptr;
}

int Leftover_RootFromName(std::string_view name) {
  for (int root = 0; root < kLeftoverRootCount; ++root)
    if (STR_EqualNoCase(name, Leftover_RootName(root))) return root;
  return -1;
}

bool Leftover_IsRegistry(const LeftoverItem& item) {
  return item.kind == LeftoverKind::kKey || item.kind == LeftoverKind::kValue;
}

std::string Leftover_ItemText(const LeftoverItem& item) {
  if (!Leftover_IsRegistry(item)) return item.path;
  const char* root = Leftover_RootName(item.root);
  std::string text = std::string(root ? root : "?") + "\\" + item.path;
  if (item.kind == LeftoverKind::kValue) text += " [" + item.valueName + "]";
  return text;
}

std::string Leftover_Line(const LeftoverItem& item) {
  return std::string(item.checked ? "x" : "-") + "\t" + Leftover_KindName(item.kind) + "\t" +
         Leftover_ItemText(item) + "\t" + item.why;
}
