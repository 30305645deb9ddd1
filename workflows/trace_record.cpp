/*
 * Records what an install does to chosen folders and registry keys. A first walk writes a snapshot
 * of every place to a stream. After the install, a second walk reads that snapshot back in step
 * with a fresh walk and emits a record for each created or changed item. Both walks sort items by
 * folded name, so the two lists merge like sorted lists. Blocks carry no byte lengths, so a
 * subtree that cannot be compared is read through by the Skip methods to stay aligned.
 * TraceEntryCollector picks uninstall entries and their display names out of the created records.
 */
#include "workflows/trace_record.h"

#include <algorithm>

#include "catalogue/case_fold.h"

// The snapshot's layout (little-endian numbers; a string is a 32-bit length and its bytes). Only the
// recording that wrote it reads it, moments later, so it has no version beyond its magic:
//
//   snapshot := "RVZSNAP1" u32:placeCount place*
//   place    := 'F' string:path folder | 'R' u32:root string:path key
//   folder   := 'U'                                      (could not be listed)
//             | 'M'                                      (did not exist)
//             | 'L' u32:n (string:name u32:attributes u64:size u64:time [folder])*n
//                                                        (a folder that is no reparse point is
//                                                         followed by its own block)
//   key      := 'U' (could not be read) | 'M' (did not exist) | 'N' (a registry link)
//             | 'K' u64:time u32:valueCount u32:n (string:name u32:type string:data)*n
//                   u32:m (string:name key)*m
//
// Items, values and subkeys are in the walk's order: by folded name, then by their bytes.

namespace {

// Only 8 bytes are written and checked; the terminating NUL is never part of the stream.
constexpr char kMagic[] = "RVZSNAP1";
// A length past this makes GetString fail rather than allocate up to 4 GiB from a damaged stream.
constexpr std::uint32_t kMaxSnapshotString = 1u << 28;  // past this the snapshot is damaged
// Progress is called at most once per 256 counted items, except for places, which are always
// reported.
constexpr std::uint64_t kItemsBetweenReports = 256;

// Reparse-point folders appear as items but are never walked into, in the snapshot and the
// comparison alike. This keeps the two walks' block sequences the same.
bool Descends(const TraceFileItem& item) {
  return (item.attributes & kTraceAttributeFolder) && !(item.attributes & kTraceAttributeReparsePoint);
}
bool IsFolder(const TraceFileItem& item) { return (item.attributes & kTraceAttributeFolder) != 0; }

// Names in the walk's order. Two walks are merged by the folded names alone: the bytes only order
// names that fold alike within one listing (a case-sensitive file system may hold both).
int Order(const std::string& foldedA, const std::string& a, const std::string& foldedB,
          const std::string& b) {
  // The folded order decides, and raw bytes only break ties. For example, "A.txt" and "a.txt" fold
  // alike, so "A.txt" (0x41) sorts first.
  const int folded = foldedA.compare(foldedB);
  return folded ? folded : a.compare(b);
}

template <typename T>
struct Named {
  // The folded name is computed once per item, so neither the sort nor the merge folds again.
  std::string folded;
  T item;
};

template <typename T, typename NameOf>
std::vector<Named<T>> Sorted(std::vector<T>&& items, NameOf nameOf) {
  std::vector<Named<T>> sorted;
  sorted.reserve(items.size());
  for (T& item : items) {
    // Folds before the item is moved, because nameOf reads from it.
    std::string folded = CaseFold_Utf8(nameOf(item));
    sorted.push_back({std::move(folded), std::move(item)});
  }
  // std::sort is not stable, but the byte tie-break leaves only byte-identical names unordered.
  std::sort(sorted.begin(), sorted.end(), [&nameOf](const Named<T>& x, const Named<T>& y) {
    return Order(x.folded, nameOf(x.item), y.folded, nameOf(y.item)) < 0;
  });
  return sorted;
}

const std::string& FileName(const TraceFileItem& item) { return item.name; }
const std::string& ValueName(const TraceValueItem& value) { return value.name; }
const std::string& Itself(const std::string& name) { return name; }

std::string Join(const std::string& parent, const std::string& name) { return parent + "\\" + name; }

// "?" stands in for a root number with no name, so progress text can still be built.
std::string KeyPlaceText(int root, const std::string& path) {
  const char* name = Trace_RootName(root);
  return std::string(name ? name : "?") + "\\" + path;
}

// A whole-path, case-folded match. A skipped folder's subfolders are never reached, because the
// skipped folder itself is removed from its parent's listing.
bool InList(const std::string& path, const std::vector<std::string>& list) {
  for (const std::string& entry : list)
    if (CaseFold_Equal(path, entry)) return true;
  return false;
}

// UTF-16LE text (a registry string's data) as UTF-8, up to its first NUL; unpaired halves become U+FFFD.
std::string Utf8FromUtf16(std::string_view data) {
  std::string out;
  std::size_t i = 0;
  const auto unit = [&data](std::size_t at) {
    return static_cast<std::uint32_t>(static_cast<unsigned char>(data[at]) |
                                      (static_cast<unsigned char>(data[at + 1]) << 8));
  };
  // Needs two bytes per unit, so an odd trailing byte is dropped.
  while (i + 1 < data.size()) {
    std::uint32_t c = unit(i);
    i += 2;
    // The first NUL ends the text, so the terminator that string data usually carries never
    // reaches the result.
    if (c == 0) break;
    // A high half followed by a low half makes one code point. For example, 0xD83D then 0xDE00
    // gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600.
    if (c >= 0xD800 && c < 0xDC00 && i + 1 < data.size() && unit(i) >= 0xDC00 && unit(i) < 0xE000) {
      c = 0x10000 + ((c - 0xD800) << 10) + (unit(i) - 0xDC00);
      i += 2;
    } else if (c >= 0xD800 && c < 0xE000) {
      c = 0xFFFD;
    }
    // Standard UTF-8 encoding by range: 1 byte below 0x80, 2 below 0x800, 3 below 0x10000, else 4.
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

}  // namespace

// Keeps input order. For example, {"C:\App", "c:\app\", "C:\App\Data", "C:\Apple"} gives
// {"C:\App", "C:\Apple"}.
std::vector<std::string> Trace_OutermostFolders(const std::vector<std::string>& folders) {
  std::vector<std::string> trimmed;
  for (std::string folder : folders) {
    while (folder.size() > 3 && (folder.back() == '\\' || folder.back() == '/')) folder.pop_back();
    if (!folder.empty()) trimmed.push_back(folder);
  }
  std::vector<std::string> outermost;
  // Each folder is checked against every other, so the work grows with the square of the count.
  for (std::size_t i = 0; i < trimmed.size(); ++i) {
    bool inside = false;
    for (std::size_t j = 0; j < trimmed.size() && !inside; ++j) {
      if (i == j) continue;
      // Two spellings that fold alike are one folder. Only the earlier survives, since the later
      // sees j < i.
      if (CaseFold_Equal(trimmed[i], trimmed[j])) {
        inside = j < i;  // of two spellings of one folder the first stays
      } else {
        // Appending "\" keeps "C:\App" from swallowing "C:\Apple" while still catching
        // "C:\App\Data".
        inside = CaseFold_StartsWith(trimmed[i], trimmed[j] + "\\");
      }
    }
    if (!inside) outermost.push_back(trimmed[i]);
  }
  return outermost;
}

// One Walk lives for a single Snapshot or Compare call. failed_ latches the first write failure
// and cancelled_ the first refusal from progress. Counters live on the recorder, so the caller can
// read them after the walk.
class TraceRecorder::Walk {
 public:
  // Resets the recorder's counters, so every run counts from zero.
  Walk(TraceRecorder& recorder, const TraceProgress& progress) : r_(recorder), progress_(progress) {
    r_.items_ = 0;
    r_.valuesRead_ = 0;
  }

  // Snapshot ---------------------------------------------------------------------------------------
  bool Snapshot(TraceSnapshotOut& out) {
    out_ = &out;
    // The magic and place count come first; Compare checks both before reading any place.
    Put(std::string_view(kMagic, 8));
    PutU32(static_cast<std::uint32_t>(r_.places_.folders.size() + r_.places_.keys.size()));
    for (const std::string& folder : r_.places_.folders) {
      PutU8('F');
      PutString(folder);
      // A place is always reported before its block is written.
      if (!Report(folder, true) || !SnapFolder(folder)) return false;
    }
    for (const TraceKeyPlace& place : r_.places_.keys) {
      PutU8('R');
      PutU32(static_cast<std::uint32_t>(place.root));
      PutString(place.path);
      // Each key place carries its own skip list, which SortedSubkeys reads while this place is
      // walked.
      skipKeys_ = &place.skip;
      if (!Report(KeyPlaceText(place.root, place.path), true)) return false;
      bool missing = false;
      // OpenPlace tells a missing key apart from an unreadable one, which become 'M' and 'U'.
      std::unique_ptr<TraceKey> key = r_.registry_.OpenPlace(place.root, place.path, &missing);
      if (!key) {
        PutU8(missing ? 'M' : 'U');
      } else if (!SnapKey(*key, place.root, place.path)) {
        return false;
      }
    }
    // Put does not stop the walk, so a write failure anywhere is only seen here.
    return !failed_;
  }

  // Compare ----------------------------------------------------------------------------------------
  bool Compare(TraceSnapshotIn& in, const TraceSink& sink) {
    in_ = &in;
    sink_ = &sink;
    std::string magic(8, '\0');
    std::uint32_t places = 0;
    // The snapshot must come from the same places in the same order. A wrong magic or place count
    // refuses it before any record is emitted.
    if (!in.Read(&magic[0], 8) || magic != std::string_view(kMagic, 8) || !GetU32(&places) ||
        places != r_.places_.folders.size() + r_.places_.keys.size())
      return false;
    for (const std::string& folder : r_.places_.folders) {
      std::uint8_t kind = 0;
      std::string path;
      // Each place's path must match byte for byte. A mismatch ends the comparison, though records
      // already emitted for earlier places stay emitted.
      if (!GetU8(&kind) || kind != 'F' || !GetString(&path) || path != folder) return false;
      if (!Report(folder, true) || !CompareFolder(folder, true)) return false;
    }
    for (const TraceKeyPlace& place : r_.places_.keys) {
      std::uint8_t kind = 0;
      std::uint32_t root = 0;
      std::string path;
      if (!GetU8(&kind) || kind != 'R' || !GetU32(&root) || root != static_cast<std::uint32_t>(place.root) ||
          !GetString(&path) || path != place.path)
        return false;
      skipKeys_ = &place.skip;
      if (!Report(KeyPlaceText(place.root, place.path), true)) return false;
      bool missing = false;
      std::unique_ptr<TraceKey> key = r_.registry_.OpenPlace(place.root, place.path, &missing);
      // key may be null. CompareKey then treats the place as unreadable now and only reads past
      // its block.
      if (!CompareKey(key.get(), place.root, place.path)) return false;
    }
    return !failed_;
  }

 private:
  // Progress -------------------------------------------------------------------------------------
  bool Report(const std::string& place, bool always = false) {
    // Once cancelled, every later call returns false, so the whole recursion unwinds.
    if (cancelled_) return false;
    if (!progress_) return true;
    // With lastReport_ starting at 0, the first unforced report comes at 256 counted items.
    if (!always && r_.items_ - lastReport_ < kItemsBetweenReports) return true;
    lastReport_ = r_.items_;
    // The callback returning false cancels the walk.
    if (!progress_(place, r_.items_)) cancelled_ = true;
    return !cancelled_;
  }
  bool Counted(const std::string& place) {
    ++r_.items_;
    return Report(place);
  }

  // Writing --------------------------------------------------------------------------------------
  void Put(std::string_view bytes) {
    // After the first failure, further writes are dropped, since the stream is already unusable.
    if (!failed_ && !out_->Write(bytes)) failed_ = true;
  }
  void PutU8(std::uint8_t value) { Put(std::string_view(reinterpret_cast<const char*>(&value), 1)); }
  void PutU32(std::uint32_t value) {
    char bytes[4];
    // Little-endian: byte i holds bits 8i to 8i+7, so 0x01020304 is written as 04 03 02 01.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    Put(std::string_view(bytes, 4));
  }
  void PutU64(std::uint64_t value) {
    char bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<char>(value >> (8 * i));
    Put(std::string_view(bytes, 8));
  }
  void PutString(std::string_view text) {
    PutU32(static_cast<std::uint32_t>(text.size()));
    Put(text);
  }

  // Reading --------------------------------------------------------------------------------------
  bool GetU8(std::uint8_t* value) { return in_->Read(reinterpret_cast<char*>(value), 1); }
  bool GetU32(std::uint32_t* value) {
    unsigned char bytes[4];
    if (!in_->Read(reinterpret_cast<char*>(bytes), 4)) return false;
    *value = 0;
    // Rebuilds from the last byte down, undoing PutU32's order.
    for (int i = 3; i >= 0; --i) *value = (*value << 8) | bytes[i];
    return true;
  }
  bool GetU64(std::uint64_t* value) {
    unsigned char bytes[8];
    if (!in_->Read(reinterpret_cast<char*>(bytes), 8)) return false;
    *value = 0;
    for (int i = 7; i >= 0; --i) *value = (*value << 8) | bytes[i];
    return true;
  }
  bool GetString(std::string* text) {
    std::uint32_t size = 0;
    // The limit is checked before resize, so a damaged length fails instead of allocating.
    if (!GetU32(&size) || size > kMaxSnapshotString) return false;
    text->resize(size);
    // An empty string skips Read, since there is nothing to fill.
    return size == 0 || in_->Read(&(*text)[0], size);
  }
  bool GetFileItem(TraceFileItem* item) {
    return GetString(&item->name) && GetU32(&item->attributes) && GetU64(&item->size) && GetU64(&item->time);
  }

  void Emit(const TraceRecord& record) { (*sink_)(record); }

  // Folders --------------------------------------------------------------------------------------
  // A folder's items in the walk's order, without the folders never listed.
  std::vector<Named<TraceFileItem>> SortedItems(const std::string& folder,
                                                std::vector<TraceFileItem>&& items) {
    // Only folders whose joined full path is on the skip list are removed; files of such names
    // stay.
    if (!r_.places_.skip.empty())
      items.erase(std::remove_if(items.begin(), items.end(),
                                 [&](const TraceFileItem& item) {
                                   return IsFolder(item) && InList(Join(folder, item.name), r_.places_.skip);
                                 }),
                  items.end());
    return Sorted(std::move(items), FileName);
  }

  bool SnapFolder(const std::string& folder) {
    std::vector<TraceFileItem> listed;
    // List distinguishes a missing folder from one that cannot be listed; anything but kListed
    // writes a one-byte block.
    const TraceListing listing = r_.folders_.List(folder, &listed);
    if (listing != TraceListing::kListed) {
      PutU8(listing == TraceListing::kMissing ? 'M' : 'U');
      return !failed_;
    }
    const std::vector<Named<TraceFileItem>> items = SortedItems(folder, std::move(listed));
    PutU8('L');
    PutU32(static_cast<std::uint32_t>(items.size()));
    for (const Named<TraceFileItem>& named : items) {
      const TraceFileItem& item = named.item;
      PutString(item.name);
      PutU32(item.attributes);
      PutU64(item.size);
      PutU64(item.time);
      // Counted after the item is written. A cancel leaves the snapshot partial and returns false.
      if (!Counted(folder)) return false;
      // The child's block follows its item at once, which is the grammar's optional [folder].
      if (Descends(item) && !SnapFolder(Join(folder, item.name))) return false;
    }
    return !failed_;
  }

  // Reads one folder block and every nested block without using them, so the stream stays aligned
  // with the next item.
  bool SkipFolder() {
    std::uint8_t marker = 0;
    if (!GetU8(&marker)) return false;
    if (marker == 'U' || marker == 'M') return true;
    std::uint32_t count = 0;
    if (marker != 'L' || !GetU32(&count)) return false;
    TraceFileItem item;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!GetFileItem(&item)) return false;
      if (Descends(item) && !SkipFolder()) return false;
    }
    return true;
  }

  // An item that was not there before, with everything below it.
  bool Created(const std::string& folder, const TraceFileItem& item) {
    const std::string path = Join(folder, item.name);
    // Counted before the record is emitted, so a cancel here emits nothing for this item.
    if (!Counted(folder)) return false;
    if (!IsFolder(item)) {
      TraceRecord record;
      record.kind = TraceRecordKind::kCreatedFile;
      record.path = path;
      record.size = item.size;
      record.time = item.time;
      Emit(record);
      return true;
    }
    TraceRecord record;
    record.kind = TraceRecordKind::kCreatedFolder;
    record.path = path;
    Emit(record);
    // A reparse-point folder is recorded as created, but nothing inside it is.
    if (!Descends(item)) return true;
    std::vector<TraceFileItem> listed;
    // A created folder that cannot be listed now is still recorded, with no contents.
    if (r_.folders_.List(path, &listed) != TraceListing::kListed) return true;
    return CreatedContents(path, std::move(listed));
  }

  bool CreatedContents(const std::string& folder, std::vector<TraceFileItem>&& listed) {
    for (const Named<TraceFileItem>& named : SortedItems(folder, std::move(listed)))
      if (!Created(folder, named.item)) return false;
    return true;
  }

  // place: the folder is a place of its own (no listing above it names it).
  bool CompareFolder(const std::string& folder, bool place = false) {
    std::uint8_t marker = 0;
    if (!GetU8(&marker)) return false;
    // The writer wrote only the marker for an unreadable folder, so nothing more is read.
    if (marker == 'U') return true;  // unknown before: nothing below it is evidence
    if (marker == 'M') {             // not there before: all of it is new
      std::vector<TraceFileItem> listed;
      // Still absent or not listable: nothing was created.
      if (r_.folders_.List(folder, &listed) != TraceListing::kListed) return true;
      // A nested folder was already in its parent's listing before, so only its contents count as
      // new. Only a place emits a record for itself.
      if (place) {
        TraceRecord record;
        record.kind = TraceRecordKind::kCreatedFolder;
        record.path = folder;
        Emit(record);
      }
      return CreatedContents(folder, std::move(listed));
    }
    std::uint32_t count = 0;
    if (marker != 'L' || !GetU32(&count)) return false;
    std::vector<TraceFileItem> listed;
    // If the folder cannot be listed now, every before item falls into the gone branch and is
    // skipped.
    const bool isListed = r_.folders_.List(folder, &listed) == TraceListing::kListed;
    const std::vector<Named<TraceFileItem>> after = SortedItems(folder, std::move(listed));
    std::size_t next = 0;
    TraceFileItem before;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!GetFileItem(&before)) return false;
      const std::string folded = CaseFold_Utf8(before.name);
      // Now-items whose folded name sorts before the current before-item were not there before.
      // For example, before [b] and now [a, b] makes a created and compares b.
      while (isListed && next < after.size() && after[next].folded < folded)
        if (!Created(folder, after[next++].item)) return false;
      // Only folded names are matched, so a change of case alone counts as the same item.
      const bool both = isListed && next < after.size() && after[next].folded == folded;
      if (!both) {  // gone since (or the folder cannot be listed now)
        // A gone item's recorded subtree is read through to stay aligned; gone items emit nothing.
        if (Descends(before) && !SkipFolder()) return false;
        continue;
      }
      const TraceFileItem& now = after[next++].item;
      // Both sides are walkable folders, so the comparison recurses into the nested block.
      if (Descends(before) && Descends(now)) {
        if (!Counted(folder) || !CompareFolder(Join(folder, now.name))) return false;
        continue;
      }
      // The before side had a nested block but the now side will not be walked, so that block is
      // read past first.
      if (Descends(before) && !SkipFolder()) return false;
      // Covers a file and folder swapping places, and a reparse-point folder now being a plain
      // one.
      if (IsFolder(before) != IsFolder(now) || Descends(now)) {
        // A file became a folder or the other way round: what is there now is new.
        if (!Created(folder, now)) return false;
        continue;
      }
      if (!Counted(folder)) return false;
      // Files are compared by size and last-write time only; a folder matched with a folder emits
      // nothing of its own.
      if (!IsFolder(now) && (before.size != now.size || before.time != now.time)) {
        TraceRecord record;
        record.kind = TraceRecordKind::kChangedFile;
        record.path = Join(folder, now.name);
        record.oldSize = before.size;
        record.oldTime = before.time;
        record.size = now.size;
        record.time = now.time;
        Emit(record);
      }
    }
    // Whatever remains after the last before-item sorts after everything recorded, so all of it is
    // new.
    for (; isListed && next < after.size(); ++next)
      if (!Created(folder, after[next].item)) return false;
    return true;
  }

  // Keys -----------------------------------------------------------------------------------------
  std::vector<Named<std::string>> SortedSubkeys(const std::string& path, std::vector<std::string>&& names) {
    // Skipping matches the joined path "key\subkey" against the place's own skip list.
    if (skipKeys_ && !skipKeys_->empty())
      names.erase(
          std::remove_if(names.begin(), names.end(),
                         [&](const std::string& name) { return InList(Join(path, name), *skipKeys_); }),
          names.end());
    return Sorted(std::move(names), Itself);
  }

  bool SnapKey(TraceKey& key, int root, const std::string& path) {
    std::uint64_t time = 0;
    std::uint32_t valueCount = 0;
    std::vector<TraceValueItem> values;
    std::vector<std::string> names;
    // If any of the three reads fails, the whole key becomes 'U' and nothing below it is recorded.
    if (!key.Info(&time, &valueCount) || !key.Values(&values) || !key.Subkeys(&names)) {
      PutU8('U');
      return !failed_;
    }
    const std::string place = KeyPlaceText(root, path);
    PutU8('K');
    PutU64(time);
    // Compare uses the value count with the last-write time as a shortcut for unchanged values.
    PutU32(valueCount);
    {
      const std::vector<Named<TraceValueItem>> sorted = Sorted(std::move(values), ValueName);
      PutU32(static_cast<std::uint32_t>(sorted.size()));
      for (const Named<TraceValueItem>& value : sorted) {
        PutString(value.item.name);
        PutU32(value.item.type);
        PutString(value.item.data);
        // valuesRead_ counts values alone, while Counted also advances the item count.
        ++r_.valuesRead_;
        if (!Counted(place)) return false;
      }
    }
    const std::vector<Named<std::string>> subkeys = SortedSubkeys(path, std::move(names));
    PutU32(static_cast<std::uint32_t>(subkeys.size()));
    for (const Named<std::string>& subkey : subkeys) {
      PutString(subkey.item);
      if (!Counted(place)) return false;
      bool link = false;
      // A subkey that cannot be opened is written as 'N' when Open reported a link and 'U'
      // otherwise; neither is entered.
      std::unique_ptr<TraceKey> child = key.Open(subkey.item, &link);
      if (!child) {
        PutU8(link ? 'N' : 'U');
      } else if (!SnapKey(*child, root, Join(path, subkey.item))) {
        return false;
      }
    }
    return !failed_;
  }

  bool SkipKey() {
    std::uint8_t marker = 0;
    if (!GetU8(&marker)) return false;
    // 'U', 'M' and 'N' blocks are one byte long.
    if (marker == 'U' || marker == 'M' || marker == 'N') return true;
    std::uint64_t time = 0;
    std::uint32_t valueCount = 0, values = 0, subkeys = 0;
    // The value count is read only to stay aligned.
    if (marker != 'K' || !GetU64(&time) || !GetU32(&valueCount) || !GetU32(&values)) return false;
    if (!SkipValues(values) || !GetU32(&subkeys)) return false;
    std::string name;
    for (std::uint32_t i = 0; i < subkeys; ++i)
      if (!GetString(&name) || !SkipKey()) return false;
    return true;
  }

  bool SkipValues(std::uint32_t count) {
    TraceValueItem value;
    for (std::uint32_t i = 0; i < count; ++i)
      if (!GetString(&value.name) || !GetU32(&value.type) || !GetString(&value.data)) return false;
    return true;
  }

  TraceRecord KeyRecord(TraceRecordKind kind, int root, const std::string& path) {
    TraceRecord record;
    record.kind = kind;
    record.root = root;
    record.path = path;
    return record;
  }

  // A key that was not there before, with everything below it; key is null when it cannot be read.
  bool CreatedKey(TraceKey* key, int root, const std::string& path) {
    const std::string place = KeyPlaceText(root, path);
    Emit(KeyRecord(TraceRecordKind::kCreatedKey, root, path));
    // An unreadable new key is still recorded, with its contents unknown.
    if (!key) return true;
    std::vector<TraceValueItem> values;
    std::vector<std::string> names;
    // If the values cannot be read, no value records are made, but subkeys are still tried.
    if (key->Values(&values)) {
      for (Named<TraceValueItem>& value : Sorted(std::move(values), ValueName)) {
        ++r_.valuesRead_;
        if (!Counted(place)) return false;
        TraceRecord record = KeyRecord(TraceRecordKind::kCreatedValue, root, path);
        record.name = std::move(value.item.name);
        record.type = value.item.type;
        record.data = std::move(value.item.data);
        Emit(record);
      }
    }
    if (!key->Subkeys(&names)) return true;
    for (const Named<std::string>& subkey : SortedSubkeys(path, std::move(names))) {
      if (!Counted(place)) return false;
      bool link = false;
      // A child that cannot be opened is still recorded as a created key, with nothing below it.
      std::unique_ptr<TraceKey> child = key->Open(subkey.item, &link);
      if (!CreatedKey(child.get(), root, Join(path, subkey.item))) return false;
    }
    return true;
  }

  bool CompareValues(TraceKey& key, int root, const std::string& path, std::uint32_t count) {
    const std::string place = KeyPlaceText(root, path);
    std::vector<TraceValueItem> listed;
    // If the values cannot be read now, the recorded ones are read past and nothing is emitted.
    if (!key.Values(&listed)) return SkipValues(count);
    const std::vector<Named<TraceValueItem>> after = Sorted(std::move(listed), ValueName);
    // Counts every value read now in one step; Counted below advances items per value.
    r_.valuesRead_ += after.size();
    const auto created = [&](const TraceValueItem& value) {
      TraceRecord record = KeyRecord(TraceRecordKind::kCreatedValue, root, path);
      record.name = value.name;
      record.type = value.type;
      record.data = value.data;
      Emit(record);
      // Emits first, then counts; returns false once cancelled.
      return Counted(place);
    };
    std::size_t next = 0;
    TraceValueItem before;
    for (std::uint32_t i = 0; i < count; ++i) {
      if (!GetString(&before.name) || !GetU32(&before.type) || !GetString(&before.data)) return false;
      const std::string folded = CaseFold_Utf8(before.name);
      while (next < after.size() && after[next].folded < folded)
        if (!created(after[next++].item)) return false;
      // A deleted value emits nothing; only created and changed values are recorded.
      if (next == after.size() || after[next].folded != folded) continue;  // deleted since
      const TraceValueItem& now = after[next++].item;
      if (!Counted(place)) return false;
      // The value is counted whether or not it changed. The same type and identical bytes means
      // unchanged.
      if (now.type == before.type && now.data == before.data) continue;
      // The old type and data go into the record, so the install's change can be put back.
      TraceRecord record = KeyRecord(TraceRecordKind::kChangedValue, root, path);
      record.name = now.name;
      record.oldType = before.type;
      record.oldData = before.data;
      record.type = now.type;
      record.data = now.data;
      Emit(record);
    }
    for (; next < after.size(); ++next)
      if (!created(after[next].item)) return false;
    return true;
  }

  // key: the key now, null when it cannot be opened now.
  bool CompareKey(TraceKey* key, int root, const std::string& path) {
    std::uint8_t marker = 0;
    if (!GetU8(&marker)) return false;
    // Both markers were written alone, so no more bytes follow.
    if (marker == 'U' || marker == 'N') return true;  // unknown before, or a link: never entered
    // Absent before: if the key is still absent now there is nothing to record; otherwise all of
    // it is new.
    if (marker == 'M') return !key || CreatedKey(key, root, path);
    std::uint64_t beforeTime = 0;
    std::uint32_t beforeValueCount = 0, values = 0, subkeyCount = 0;
    if (marker != 'K' || !GetU64(&beforeTime) || !GetU32(&beforeValueCount) || !GetU32(&values)) return false;
    std::uint64_t time = 0;
    std::uint32_t valueCount = 0;
    std::vector<std::string> names;
    // Values are read later by CompareValues; here only the key info and subkey names must
    // succeed.
    const bool readable = key && key->Info(&time, &valueCount) && key->Subkeys(&names);
    // If the key is unreadable now, its whole recorded block is read past and nothing is emitted.
    if (!readable) {
      if (!SkipValues(values) || !GetU32(&subkeyCount)) return false;
      std::string name;
      for (std::uint32_t i = 0; i < subkeyCount; ++i)
        if (!GetString(&name) || !SkipKey()) return false;
      return true;
    }
    const std::string place = KeyPlaceText(root, path);
    // When the last-write time and value count both match, the values are taken as unchanged. They
    // are skipped and counted in bulk.
    if (time == beforeTime && valueCount == beforeValueCount) {
      if (!SkipValues(values)) return false;
      r_.items_ += values;
      if (!Report(place)) return false;
    } else if (!CompareValues(*key, root, path, values)) {
      return false;
    }
    if (!GetU32(&subkeyCount)) return false;
    const std::vector<Named<std::string>> after = SortedSubkeys(path, std::move(names));
    std::size_t next = 0;
    std::string before;
    // A new subkey is counted, opened and recorded with its whole subtree; a null child gives only
    // the key record.
    const auto created = [&](const std::string& name) {
      if (!Counted(place)) return false;
      bool link = false;
      std::unique_ptr<TraceKey> child = key->Open(name, &link);
      return CreatedKey(child.get(), root, Join(path, name));
    };
    for (std::uint32_t i = 0; i < subkeyCount; ++i) {
      if (!GetString(&before)) return false;
      const std::string folded = CaseFold_Utf8(before);
      while (next < after.size() && after[next].folded < folded)
        if (!created(after[next++].item)) return false;
      // A subkey gone since emits nothing, but its block must be read past.
      if (next == after.size() || after[next].folded != folded) {
        if (!SkipKey()) return false;
        continue;
      }
      const std::string& name = after[next++].item;
      if (!Counted(place)) return false;
      bool link = false;
      std::unique_ptr<TraceKey> child = key->Open(name, &link);
      // child may be null, because of a link or a failed open. CompareKey then skips the recorded
      // block, or emits nothing for 'M'.
      if (!CompareKey(child.get(), root, Join(path, name))) return false;
    }
    for (; next < after.size(); ++next)
      if (!created(after[next].item)) return false;
    return true;
  }

  // The recorder supplies the places, the folder and registry access, and the counters.
  TraceRecorder& r_;
  const TraceProgress& progress_;
  // Set only by Snapshot; in_ and sink_ are set only by Compare.
  TraceSnapshotOut* out_ = nullptr;
  TraceSnapshotIn* in_ = nullptr;
  const TraceSink* sink_ = nullptr;
  // Points into the current key place's skip list; null before any key place.
  const std::vector<std::string>* skipKeys_ = nullptr;
  // The item count at the last call to progress.
  std::uint64_t lastReport_ = 0;
  bool failed_ = false;
  bool cancelled_ = false;
};

TraceRecorder::TraceRecorder(TraceFolders& folders, TraceRegistry& registry, TracePlaces places)
    : folders_(folders), registry_(registry), places_(std::move(places)) {
  // Folders are reduced to the outermost ones, so no folder is walked both as a place and inside
  // another place.
  places_.folders = Trace_OutermostFolders(places_.folders);
}

bool TraceRecorder::Snapshot(TraceSnapshotOut& out, const TraceProgress& progress) {
  // A fresh Walk per call resets the flags and counters. Compare must use a recorder with the same
  // places, or it refuses the snapshot.
  return Walk(*this, progress).Snapshot(out);
}

bool TraceRecorder::Compare(TraceSnapshotIn& in, const TraceSink& sink, const TraceProgress& progress) {
  return Walk(*this, progress).Compare(in, sink);
}

void TraceEntryCollector::Add(const TraceRecord& record) {
  // Only created keys and values directly under kTraceUninstallKey count: "<key>\Foo" gives entry
  // "Foo", while "<key>\Foo\Bar" is dropped.
  if (record.kind != TraceRecordKind::kCreatedKey && record.kind != TraceRecordKind::kCreatedValue) return;
  const std::string prefix = std::string(kTraceUninstallKey) + "\\";
  // The uninstall key itself, or any shorter path, has no entry name.
  if (record.path.size() <= prefix.size() || !CaseFold_StartsWith(record.path, prefix)) return;
  const std::string name = record.path.substr(prefix.size());
  if (name.find('\\') != std::string::npos) return;
  // A created key becomes an entry record: root as given, with the subkey name in path.
  if (record.kind == TraceRecordKind::kCreatedKey) {
    TraceRecord entry;
    entry.kind = TraceRecordKind::kEntry;
    entry.root = record.root;
    entry.path = name;
    entries_.push_back(entry);
    return;
  }
  // REG_SZ or REG_EXPAND_SZ, as the registry keeps them: UTF-16LE.
  if (!CaseFold_Equal(record.name, "DisplayName") || (record.type != 1 && record.type != 2)) return;
  // Sets the name on every entry of the same root and folded name. CreatedKey emits a key before
  // its values, so the entry already exists; a DisplayName under a key that was not created finds
  // none and is ignored.
  for (TraceRecord& entry : entries_)
    if (entry.root == record.root && CaseFold_Equal(entry.path, name))
      entry.name = Utf8FromUtf16(record.data);
}

// Returns a copy, so later Add calls do not change what the caller holds.
std::vector<TraceRecord> TraceEntryCollector::Entries() const { return entries_; }
