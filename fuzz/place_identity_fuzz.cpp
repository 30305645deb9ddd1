// Fuzzes how places are made readable and canonical: values and links can hold any bytes, and every
// guard of the leftover search compares what comes out. Lines of the input: the text to read, what
// %A% expands to, two existing folders, and an alias (a junction, a share, a second drive letter:
// the first path reaches the second). A step with a '~' is a short name of the step without it.
// Whatever comes out must be a normal path (or nothing), canonical spellings must be stable, and
// every spelling of one existing place (through the alias, by short names, in another case) must
// become the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "catalogue/case_fold.h"
#include "workflows/place_identity.h"

namespace {

std::vector<std::string> Fields(const std::uint8_t* data, std::size_t size, std::size_t count) {
  std::vector<std::string> fields(count);
  std::size_t field = 0;
  for (std::size_t i = 0; i < size && field < count; ++i) {
    if (data[i] == '\n') {
      ++field;
      continue;
    }
    fields[field] += static_cast<char>(data[i]);
  }
  return fields;
}

// The path with every short step made long (its '~' dropped).
std::string Long(const std::string& path) {
  std::string out;
  for (char c : path)
    if (c != '~') out += c;
  return Place_NormalPath(out);
}

struct FakeDisk {
  std::vector<std::string> folders;  // normal, long
  std::string aliasFrom, aliasTo;

  std::string Real(const std::string& path) const {
    const std::string real = Long(path);
    if (!aliasFrom.empty() && !aliasTo.empty() && Place_IsInside(real, aliasFrom))
      return Place_NormalPath(aliasTo + "\\" + real.substr(aliasFrom.size()));
    return real;
  }
  bool Exists(const std::string& path) const {
    if (!aliasFrom.empty() && !aliasTo.empty() && Place_IsInside(aliasFrom, Long(path)))
      return true;  // the way to it
    const std::string real = Real(path);
    if (real.empty()) return false;
    for (const std::string& folder : folders)
      if (Place_IsInside(folder, real)) return true;
    return false;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> f = Fields(data, size, 6);
  const std::string value = f[1];
  const auto expand = [&value](const std::string& text) {
    std::string out = text;
    for (std::size_t at = out.find("%A%"); at != std::string::npos; at = out.find("%A%", at + value.size())) {
      out.replace(at, 3, value);
      if (out.size() > 4096) break;
    }
    return out;
  };
  const std::string readable = Place_Readable(f[0], expand);
  if (!readable.empty() && Place_NormalPath(readable) != readable) std::abort();

  FakeDisk disk;
  for (const std::string* folder : {&f[2], &f[3]}) {
    const std::string normal = Long(Place_NormalPath(*folder));
    if (!normal.empty()) disk.folders.push_back(normal);
  }
  disk.aliasFrom = Long(Place_NormalPath(f[4]));
  disk.aliasTo = Long(Place_NormalPath(f[5]));
  PlaceSystem system;
  system.longName = [&disk](const std::string& path) {
    return disk.Exists(path) ? Long(path) : std::string();
  };
  system.identity = [&disk](const std::string& path, PlaceId* id) {
    if (!disk.Exists(path)) return false;
    const std::string real = CaseFold_Utf8(disk.Real(path));
    id->volume = static_cast<std::uint32_t>(real.size());
    id->file = std::hash<std::string>()(real);
    return true;
  };
  PlaceCanon canon(system);

  const std::string canonical = canon.Canonical(readable);
  if (readable.empty() != canonical.empty()) std::abort();
  if (!canonical.empty() && Place_NormalPath(canonical) != canonical) std::abort();
  if (!CaseFold_Equal(canon.Canonical(canonical), canonical)) std::abort();
  const std::string parent = Place_Parent(readable);
  if (!parent.empty() && !Place_IsInside(readable, parent)) std::abort();

  // Every spelling of an existing folder is one text: itself in capitals, through the alias, and with
  // its last step spelt short.
  for (const std::string& folder : disk.folders) {
    if (!disk.Exists(folder)) continue;  // the alias may lead its spelling elsewhere
    const std::string one = canon.Canonical(folder);
    if (!CaseFold_Equal(one, canon.Canonical(Place_NormalPath(CaseFold_Utf8(folder))))) std::abort();
    if (!disk.aliasFrom.empty() && !disk.aliasTo.empty() && Place_IsInside(folder, disk.aliasTo) &&
        !Place_IsInside(folder, disk.aliasFrom) && !Place_IsInside(disk.aliasFrom, disk.aliasTo)) {
      const std::string aliased =
          Place_NormalPath(disk.aliasFrom + "\\" + folder.substr(disk.aliasTo.size()));
      if (!aliased.empty() && disk.Exists(aliased) && !CaseFold_Equal(one, canon.Canonical(aliased)))
        std::abort();
    }
    const std::string folderParent = Place_Parent(folder);
    if (!folderParent.empty()) {
      const std::string shortened = folder + "~";
      if (!Place_NormalPath(shortened).empty() && !CaseFold_Equal(one, canon.Canonical(shortened)))
        std::abort();
    }
  }
  return 0;
}
