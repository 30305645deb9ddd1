#include "app/leftover_restore_guard.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "catalogue/text_rules.h"

namespace {

// Top-level keys below Software that hold the system's or every program's settings.
constexpr const char* kSharedSoftwareKeys[] = {"Classes",  "Clients",         "Microsoft",
                                               "Policies", "Wow6432Node",     "RegisteredApplications",
                                               "Wine",     "Vemo Reverezaviv"};

// The one step below `parent` that path names; empty when it names none.
std::string_view ChildOf(std::string_view path, std::string_view parent) {
  if (path.size() <= parent.size() + 1 || path[parent.size()] != '\\' ||
      !STR_EqualNoCase(path.substr(0, parent.size()), parent))
    return std::string_view();
  const std::string_view child = path.substr(parent.size() + 1);
  return child.find('\\') == std::string_view::npos ? child : std::string_view();
}

// A plain key below Software (Leftover_IsPlainKeyPath) whose top-level key holds no one else's
// settings: the system's, every program's or this program's own.
bool IsOwnTopKey(std::string_view path) {
  if (!Leftover_IsPlainKeyPath(path)) return false;
  path.remove_prefix(std::string_view("Software\\").size());
  const std::string_view top = path.substr(0, path.find('\\'));
  for (const char* shared : kSharedSoftwareKeys)
    if (STR_EqualNoCase(top, shared)) return false;
  return true;
}

}  // namespace

bool LeftoverRestoreGuard_Allows(const LeftoverItem& item, const LeftoverPlaces& places) {
  LeftoverFacts facts;
  facts.places = places;
  return LeftoverRestoreGuard_AllowsAmong(item, std::move(facts), std::string());
}

bool LeftoverRestoreGuard_AllowsAmong(const LeftoverItem& item, LeftoverFacts facts,
                                      const std::string& programName) {
  if (!Leftover_IsRegistry(item)) {
    if (Leftover_NormalPath(item.path) != item.path || item.path.empty()) return false;
    facts.others.erase(std::remove_if(facts.others.begin(), facts.others.end(),
                                      [&](const LeftoverProgram& other) {
                                        return !programName.empty() &&
                                               STR_EqualNoCase(other.displayName, programName);
                                      }),
                       facts.others.end());
    return Leftover_MayOffer(item.path, facts);
  }
  // A value (one the installer created, or changed: an old value) in a Run key, or below a top-level
  // key of no one else's, where a key item could hold it anyway.
  if (item.kind != LeftoverKind::kKey)
    return STR_EqualNoCase(item.path, kLeftoverRunKey) || IsOwnTopKey(item.path);
  for (const char* list : {kUserUninstallKeyPath, kLeftoverAppPathsKey}) {
    const std::string_view child = ChildOf(item.path, list);
    if (!child.empty()) return child != "." && child != "..";
  }
  return IsOwnTopKey(item.path);
}
