// How a command line names one uninstall entry, shared by the verbs that act on a single program
// (/uninstall, /leftovers). An entry is named by its display name, or by its key name, optionally
// with the uninstall key it lives in in front:
//
//   "Aurora Sketchpad"        the display name (or a key name), in any of the uninstall keys
//   HKLM:AuroraSketchpad      the key name in the machine's key as this program sees it
//   HKLM64:{0F1E...}          the key name in the machine's 64-bit view (WOW64 only)
//   HKCU:AuroraSketchpad      the key name in the current user's key
//
// Names compare as the registry compares key names: regardless of case, in every script (the one case
// rule of catalogue/case_fold.h, so "аврора" names "Аврора"). A plain name that fits several
// entries (two programs of the same display name, one program's display name that is another's key
// name, the same key name in two keys) is never guessed at: the caller reports the command line as
// wrong and lists the candidates by their prefixed key names, which always name exactly one entry.
//
// Platform-free: entry_argument_win.h resolves against the loaded uninstall list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/uninstall_source.h"

// The uninstall key an argument restricts the search to: an UninstallSource, or any of them.
constexpr int kEntryAnySource = -1;

struct EntryArgument {
  int source = kEntryAnySource;  // a named key: the name is a key name in that key only
  std::string name;
};

// Reads one command-line argument. False with the reason, one sentence, when it names nothing: an
// empty or blank name, or a prefixed key name that is empty or holds a backslash.
bool ParseEntryArgument(std::string_view text, EntryArgument* entry, std::string* error);

// The unique name of an entry: "<prefix>:<key name>", the prefix its source's UninstallSource_Label.
std::string EntryKeyLabel(int source, std::string_view keyName);

// An entry of the list as the matching sees it.
struct EntryCandidate {
  int source = kSourceMachine;
  std::string keyName;
  std::string displayName;  // empty when the entry has none
};

enum class EntryMatch { Found, NotFound, Ambiguous };

struct EntryResolution {
  EntryMatch match = EntryMatch::NotFound;
  std::vector<std::size_t> indexes;  // into the candidates: the one found, or every one that fits
};

EntryResolution ResolveEntryArgument(const EntryArgument& entry,
                                     const std::vector<EntryCandidate>& candidates);

// The message of an ambiguous name: one sentence, then one line per candidate, "  <label>  <display
// name>", lines ended by CR LF.
std::string EntryAmbiguityMessage(std::string_view argument, const std::vector<EntryCandidate>& candidates,
                                  const std::vector<std::size_t>& indexes);
