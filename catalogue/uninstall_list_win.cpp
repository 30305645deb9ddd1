#include "catalogue/uninstall_list_win.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "catalogue/arp_cache_win.h"
#include "catalogue/registry_win.h"
#include "catalogue/text_rules.h"
#include "catalogue/uninstall_command.h"
#include "catalogue/uninstall_source_win.h"

UninstallItem* UninstallItems[kMaxUninstallItems];
UninstallListRowHooks uninstallListRows = {};
int nNumApps;
int nUnusedIndex;
bool (*UninstallList_KeyTimeFn)(HKEY key, FILETIME* time) = REG_GetLastWriteTime;

namespace {

// Item id -> item. Ids are looked up for every drawn row and every row comparison of a sort, so a
// linear walk there would make sorting the list view quadratic.
std::unordered_map<int, UninstallItem*>& ItemsById() {
  static std::unordered_map<int, UninstallItem*> byId;
  return byId;
}

char* const* OptionalTexts(const UninstallItem* item) { return &item->tcsIconPath; }
constexpr int kOptionalTextCount = 10;  // tcsIconPath through tcsInstallLocation

void FreeItem(UninstallItem* item) {
  std::free(item->tcsKeyName);
  std::free(item->tcsDisplayName);
  std::free(item->tcsUninstallString);
  for (int i = 0; i < kOptionalTextCount; ++i) std::free(OptionalTexts(item)[i]);
  delete item;
}

char* DupText(const char* text) {
  const std::size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(std::malloc(n));
  if (copy) std::memcpy(copy, text, n);
  return copy;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
  return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

std::uint64_t Ticks(const FILETIME& time) {
  return (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

std::uint64_t Now() {
  FILETIME now;
  GetSystemTimeAsFileTime(&now);
  return Ticks(now);
}

// How far the system clock moves at a time (100 ns units); key write times advance in these steps.
std::uint64_t ClockIncrement() {
  static const std::uint64_t increment = [] {
    DWORD adjustment = 0, step = 0;
    BOOL disabled = FALSE;
    return GetSystemTimeAdjustment(&adjustment, &step, &disabled) && step ? step : 156250;  // 15.625 ms
  }();
  return increment;
}

// The values read of the items that were read with less than everything, by item id; an item not
// here was read whole.
std::unordered_map<int, UninstallListReads>& PartialReads() {
  static std::unordered_map<int, UninstallListReads> byId;
  return byId;
}

UninstallListReads ReadsOf(int itemId) {
  const auto found = PartialReads().find(itemId);
  return found == PartialReads().end() ? kReadEverything : found->second;
}

// The optional texts, in the order of their read bits (ReadOptionalText).
constexpr const char* kOptionalValueNames[kUninstallOptionalValueCount] = {
    "DisplayVersion", "Publisher",    "Contact", "HelpTelephone",  "Comments",
    "HelpLink",       "URLInfoAbout", "Readme",  "InstallLocation"};
constexpr char* UninstallItem::*kOptionalValueFields[kUninstallOptionalValueCount] = {
    &UninstallItem::tcsDisplayVersion, &UninstallItem::tcsPublisher, &UninstallItem::tcsContact,
    &UninstallItem::tcsHelpTelephone,  &UninstallItem::tcsComments,  &UninstallItem::tcsHelpLink,
    &UninstallItem::tcsURLInfoAbout,   &UninstallItem::tcsReadme,    &UninstallItem::tcsInstallLocation};

// Key write times advance once per clock increment: a change made in the increment in which an item
// was written, after the item was read, leaves the key's time as the item has it. So an item read
// within one increment of its key's write time keeps the key's values as they were read; a refresh
// that finds the key's time unchanged compares them again, until the increment is past. Values that
// could not be read compare as changed.
std::unordered_map<int, std::optional<std::string>>& FreshValues() {
  static std::unordered_map<int, std::optional<std::string>> byId;
  return byId;
}

// Every value of the key: names, types and data; none when they cannot be read.
std::optional<std::string> ValuesOf(HKEY key) {
  DWORD count = 0, longestName = 0, longestData = 0;
  if (RegQueryInfoKeyA(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &count, &longestName,
                       &longestData, nullptr, nullptr) != ERROR_SUCCESS)
    return std::nullopt;
  // Counted in UTF-16: a unit of a name or a text takes up to three bytes in the process's text.
  std::vector<char> name(static_cast<std::size_t>(longestName) * 3 + 1);
  std::vector<BYTE> data(static_cast<std::size_t>(longestData) * 2 + 2);
  std::string values;
  for (DWORD index = 0; index < count; ++index) {
    DWORD nameLength = static_cast<DWORD>(name.size()), dataLength = static_cast<DWORD>(data.size()),
          type = 0;
    const LONG status =
        RegEnumValueA(key, index, name.data(), &nameLength, nullptr, &type, data.data(), &dataLength);
    if (status != ERROR_SUCCESS) return std::nullopt;  // changed meanwhile
    const std::uint32_t head[3] = {nameLength, type, dataLength};
    values.append(reinterpret_cast<const char*>(head), sizeof head);
    values.append(name.data(), nameLength);
    values.append(reinterpret_cast<const char*>(data.data()), dataLength);
  }
  return values;
}

RegKey OpenUninstallKey(int source) {
  HKEY key = nullptr;
  if (UninstallSource_OpenKey(source, nullptr, KEY_READ, &key) != ERROR_SUCCESS) return RegKey();
  return RegKey(key);
}

// True when the listed item's subkey still exists with the time it had when the item was read (and,
// read within an increment of that time, the values it had), and the item holds the values `reads`
// asks for. `now` is when the check began.
bool IsItemCurrent(HKEY uninstallKey, const UninstallItem* item, std::uint64_t now,
                   UninstallListReads reads) {
  if ((ReadsOf(item->nItemId) & reads) != reads) return false;
  RegKey sub;
  if (!uninstallKey ||
      RegOpenKeyExA(uninstallKey, item->tcsKeyName, 0, KEY_READ | UninstallSource_View(item->nSource),
                    sub.receive()) != ERROR_SUCCESS)
    return false;
  FILETIME time;
  bool current = UninstallList_KeyTimeFn(sub, &time) && SameTime(time, item->ftLastWriteTime);
  const auto fresh = FreshValues().find(item->nItemId);
  if (current && fresh != FreshValues().end()) {
    const std::optional<std::string> values = ValuesOf(sub);
    current = values && fresh->second && *values == *fresh->second;
    // Began an increment after the write: whatever changes the key from here on gives it a later time.
    if (current && now >= Ticks(time) + ClockIncrement()) FreshValues().erase(fresh);
  }
  return current;
}

// While a load walks the machine's entries, the ARP cache key it opened once for the walk (null when
// there is none); outside a walk each size lookup opens the key itself.
struct HeldArpCache {
  bool held = false;
  HKEY key = nullptr;
};
HeldArpCache heldArpCache;

class ArpCacheForWalk {
 public:
  ArpCacheForWalk() : outer_(heldArpCache) { heldArpCache = {true, ArpCache_OpenKey()}; }
  ~ArpCacheForWalk() {
    if (heldArpCache.key) RegCloseKey(heldArpCache.key);
    heldArpCache = outer_;
  }
  ArpCacheForWalk(const ArpCacheForWalk&) = delete;
  ArpCacheForWalk& operator=(const ArpCacheForWalk&) = delete;

 private:
  HeldArpCache outer_;
};

// An entry's size: the Add/Remove Programs cache's record where there is one (it exists for the
// machine's key only, and only before Windows Vista), else the entry's own "EstimatedSize", which
// Windows Installer and most installers write in kilobytes.
std::int64_t ItemSize(HKEY key, const char* keyName, int source) {
  if (source == kSourceMachine) {
    const std::int64_t cached = heldArpCache.held ? Uninstall_GetSizeInformationIn(heldArpCache.key, keyName)
                                                  : Uninstall_GetSizeInformation(keyName);
    if (cached) return cached;
  }
  DWORD kilobytes = 0, type = 0, size = sizeof kilobytes;
  if (RegQueryValueExA(key, "EstimatedSize", nullptr, &type, reinterpret_cast<BYTE*>(&kilobytes), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof kilobytes)
    return 0;
  return static_cast<std::int64_t>(kilobytes) * 1024;
}

// Reads the values of `reads` into the item (an entry of the 64-bit view names 64-bit places).
void ReadValues(UninstallItem* item, HKEY key, UninstallListReads reads) {
  const FileView view = FileView_OfSource(item->nSource);
  for (int i = 0; i < kUninstallOptionalValueCount; ++i)
    if (reads & ReadOptionalText(i))
      item->*kOptionalValueFields[i] = REG_DupValue(key, kOptionalValueNames[i], view);
  if (reads & kReadSuspicious)
    item->bSuspicious = IsSuspiciousUninstallString(item->tcsUninstallString, view);
  if (reads & kReadSize) item->nSize = ItemSize(key, item->tcsKeyName, item->nSource);
}

constexpr DWORD kMaxKeyNameUnits = 255;
constexpr DWORD kMaxBytesPerUnit = 3;
constexpr int kMaxNameGrowths = 4;

int ParseNewItemsOf(int source, UninstallListReads reads) {
  const RegKey uninstallKey = OpenUninstallKey(source);
  if (!uninstallKey) return 0;
  DWORD count = 0;
  DWORD longest = 0;
  if (RegQueryInfoKeyA(uninstallKey, nullptr, nullptr, nullptr, &count, &longest, nullptr, nullptr, nullptr,
                       nullptr, nullptr, nullptr) != ERROR_SUCCESS)
    return 0;
  // The registry counts the longest name in UTF-16 units; in the process's 8-bit text one unit takes
  // up to three bytes (UTF-8). The buffer holds the bytes of the longest name the registry allows, and
  // grows should a name still not fit: a key skipped here would be a program missing from the list.
  std::vector<char> name(static_cast<std::size_t>(longest > kMaxKeyNameUnits ? longest : kMaxKeyNameUnits) *
                             kMaxBytesPerUnit +
                         1);
  // Names of this source already listed, matched byte for byte: the registry ignores case, the list
  // does not.
  std::unordered_set<std::string_view> listed;
  listed.reserve(static_cast<std::size_t>(nNumApps) * 2);
  for (int i = 0; i < nNumApps; ++i)
    if (UninstallItems[i]->nSource == source) listed.insert(UninstallItems[i]->tcsKeyName);

  const REGSAM view = UninstallSource_View(source);
  std::optional<ArpCacheForWalk> arpCache;
  if (source == kSourceMachine && (reads & kReadSize)) arpCache.emplace();
  for (DWORD index = 0; index < count; ++index) {
    DWORD length = static_cast<DWORD>(name.size());
    LONG status =
        RegEnumKeyExA(uninstallKey, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    for (int grown = 0; status == ERROR_MORE_DATA && grown < kMaxNameGrowths; ++grown) {
      name.resize(name.size() * 2);
      length = static_cast<DWORD>(name.size());
      status = RegEnumKeyExA(uninstallKey, index, name.data(), &length, nullptr, nullptr, nullptr, nullptr);
    }
    if (status != ERROR_SUCCESS) continue;
    if (listed.count(std::string_view(name.data(), length))) continue;
    RegKey sub;
    if (RegOpenKeyExA(uninstallKey, name.data(), 0, KEY_READ | view, sub.receive()) != ERROR_SUCCESS)
      continue;
    if (UninstallList_LoadItem(sub, name.data(), source, reads))
      listed.insert(UninstallItems[nNumApps - 1]->tcsKeyName);
  }
  return 1;
}

}  // namespace

int UninstallList_RefreshItems(UninstallListReads reads) {
  if (!UninstallList_ValidateItems(reads)) return 0;
  if (!UninstallList_ParseNewItems(reads)) return 0;
  std::sort(UninstallItems, UninstallItems + nNumApps, [](UninstallItem* a, UninstallItem* b) {
    return STR_CompareNoCaseA(a->tcsDisplayName, b->tcsDisplayName) < 0;
  });
  if (uninstallListRows.resorted) uninstallListRows.resorted();
  return 1;
}

int UninstallList_ValidateItems(UninstallListReads reads) {
  RegKey uninstallKeys[kUninstallSourceCount];
  for (int source = 0; source < kUninstallSourceCount; ++source)
    uninstallKeys[source] = OpenUninstallKey(source);
  // Without the machine's key there is no list at all; a missing per-user or 64-bit key only means
  // that no program is registered there (its items, if any, are gone).
  const bool machineKey = uninstallKeys[kSourceMachine] != nullptr;
  const std::uint64_t now = Now();
  for (int i = 0; machineKey && i < nNumApps;) {
    const int source = UninstallItems[i]->nSource;
    if (IsItemCurrent(uninstallKeys[source], UninstallItems[i], now, reads)) {
      ++i;
    } else {
      UninstallList_RemoveItem(UninstallItems[i]->nItemId);  // the next item moves into place i
    }
  }
  return machineKey ? 1 : 0;
}

int UninstallList_ParseNewItems(UninstallListReads reads) {
  if (!ParseNewItemsOf(kSourceMachine, reads)) return 0;
  for (int source : {kSourceMachine64, kSourceUser})
    if (UninstallSource_Available(source)) ParseNewItemsOf(source, reads);
  return 1;
}

int UninstallList_LoadItem(HKEY key, const char* keyName, int source, UninstallListReads reads) {
  // The list holds 4096 items; usable entries beyond are left out until room is made.
  if (nNumApps >= kMaxUninstallItems) return 0;
  const std::uint64_t readAt = Now();
  UninstallItem* item = new UninstallItem();
  if (!UninstallList_KeyTimeFn(key, &item->ftLastWriteTime)) {
    delete item;
    return 0;
  }
  // Taken before the texts: a change between the two reads shows as a difference.
  const bool fresh = Ticks(item->ftLastWriteTime) + ClockIncrement() > readAt;
  std::optional<std::string> values;
  if (fresh) values = ValuesOf(key);
  // An entry of the 64-bit view names 64-bit places (native_view_win.h).
  const FileView view = FileView_OfSource(source);
  item->tcsKeyName = DupText(keyName);
  item->tcsDisplayName = REG_DupValue(key, "DisplayName", view);
  item->tcsUninstallString = REG_DupValue(key, "UninstallString", view);
  if (!item->tcsKeyName || !item->tcsDisplayName || !item->tcsUninstallString) {
    FreeItem(item);
    return 0;
  }
  item->nSource = source;
  ReadValues(item, key, reads);
  item->nItemId = nUnusedIndex++;
  item->tcsIconPath = nullptr;
  if (fresh) FreshValues()[item->nItemId] = std::move(values);
  if (reads != kReadEverything) PartialReads()[item->nItemId] = reads;
  UninstallItems[nNumApps++] = item;
  ItemsById()[item->nItemId] = item;
  if (uninstallListRows.added) uninstallListRows.added(item);
  return 1;
}

int UninstallList_RemoveItem(int itemId) {
  // From the end: UninstallList_Clear removes the last item each time, and a report run empties the
  // whole list that way.
  for (int i = nNumApps - 1; i >= 0; --i) {
    if (UninstallItems[i]->nItemId != itemId) continue;
    ItemsById().erase(itemId);
    FreshValues().erase(itemId);
    PartialReads().erase(itemId);
    FreeItem(UninstallItems[i]);
    std::memmove(&UninstallItems[i], &UninstallItems[i + 1],
                 static_cast<std::size_t>(nNumApps - i - 1) * sizeof UninstallItems[0]);
    --nNumApps;
    UninstallItems[nNumApps] = nullptr;
    break;
  }
  if (uninstallListRows.removed) uninstallListRows.removed(itemId);
  return 1;
}

void UninstallList_Clear() {
  for (int n = nNumApps; n > 0; --n) UninstallList_RemoveItem(UninstallItems[nNumApps - 1]->nItemId);
}

UninstallItem* UninstallList_GetItem(int itemId) {
  const auto found = ItemsById().find(itemId);
  return found == ItemsById().end() ? nullptr : found->second;
}

UninstallItem* UninstallList_ReadMore(int itemId, UninstallListReads reads) {
  UninstallItem* item = UninstallList_GetItem(itemId);
  if (!item) return nullptr;
  const UninstallListReads had = ReadsOf(itemId);
  const UninstallListReads missing = reads & ~had;
  if (!missing) return item;
  RegKey key;
  if (UninstallSource_OpenKey(item->nSource, item->tcsKeyName, KEY_READ, key.receive()) != ERROR_SUCCESS)
    return item;
  ReadValues(item, key, missing);
  if ((had | missing) == kReadEverything)
    PartialReads().erase(itemId);
  else
    PartialReads()[itemId] = had | missing;
  return item;
}

UninstallItem* UninstallList_GetSortedItem(int sortedIndex) {
  if (sortedIndex < 0 || sortedIndex >= nNumApps) return nullptr;
  return UninstallItems[sortedIndex];
}

int UninstallListSort(const void* a, const void* b) {
  const UninstallItem* ia = *static_cast<UninstallItem* const*>(a);
  const UninstallItem* ib = *static_cast<UninstallItem* const*>(b);
  return STR_CompareNoCaseA(ia->tcsDisplayName, ib->tcsDisplayName);
}
