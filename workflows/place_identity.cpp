#include "workflows/place_identity.h"

#include <vector>

#include "catalogue/case_fold.h"

namespace {

// Paths are trimmed of ASCII white space only: the program's blank rule counts bytes 128-255 as
// blanks, and would cut "Caf\xE9" to another folder's name.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  return text;
}

bool IsDriveLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = text[i], b = prefix[i];
    if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
    if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
    if (a != b) return false;
  }
  return true;
}

std::string Join(const std::string& folder, std::string_view step) {
  std::string path = folder;
  if (path.empty() || path.back() != '\\') path += '\\';
  path.append(step);
  return path;
}

std::string LastStep(std::string_view path) {
  const std::size_t slash = path.rfind('\\');
  return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

}  // namespace

std::string Place_NormalPath(std::string_view path) {
  path = Trim(path);
  if (path.size() >= 2 && path.front() == '"' && path.back() == '"')
    path = Trim(path.substr(1, path.size() - 2));
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '"' || (c >= 0 && c < 32)) return std::string();
    out += c == '/' ? '\\' : c;
  }
  std::size_t start;
  if (out.size() >= 2 && IsDriveLetter(out[0]) && out[1] == ':') {
    if (out.size() == 2) out += '\\';
    if (out[2] != '\\') return std::string();
    start = 3;
  } else if (out.size() > 2 && out[0] == '\\' && out[1] == '\\' && out[2] != '\\') {
    start = 2;
  } else {
    return std::string();
  }
  // Collapse separators, refuse "." and ".." steps, drop a trailing separator.
  std::string result = out.substr(0, start);
  std::size_t at = start;
  int steps = 0;
  while (at < out.size()) {
    std::size_t end = out.find('\\', at);
    if (end == std::string::npos) end = out.size();
    const std::string_view step(out.data() + at, end - at);
    at = end + 1;
    if (step.empty()) continue;
    if (step == "." || step == "..") return std::string();
    // Characters no file name may hold: a stream name or a pattern would address something else.
    if (step.find_first_of(":*?<>|") != std::string_view::npos) return std::string();
    // Windows drops a name's trailing blanks and dots, so such a step names another file.
    if (step.back() == ' ' || step.back() == '.') return std::string();
    if (steps++ > 0 || result.back() != '\\') result += '\\';
    result.append(step);
  }
  // "\\server" alone names no share.
  if (start == 2 && steps < 2) return std::string();
  return result;
}

std::string Place_Readable(std::string_view text,
                           const std::function<std::string(const std::string&)>& expand) {
  std::string path;
  path.reserve(text.size());
  for (char c : text)
    if (c != '"') path += c;
  path = std::string(Trim(path));
  if (expand && path.find('%') != std::string::npos) path = std::string(Trim(expand(path)));
  if (StartsWithNoCase(path, "\\\\?\\UNC\\")) {
    path = "\\\\" + path.substr(8);
  } else {
    for (const char* device : {"\\\\?\\", "\\??\\", "\\\\.\\"}) {
      const std::string_view prefix(device);
      if (path.size() >= prefix.size() + 2 && path.compare(0, prefix.size(), prefix) == 0 &&
          IsDriveLetter(path[prefix.size()]) && path[prefix.size() + 1] == ':') {
        path.erase(0, prefix.size());
        break;
      }
    }
  }
  return Place_NormalPath(path);
}

bool Place_IsInside(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty()) return false;
  // A separator is one byte in every encoding and folds to itself, so the foldings of a path and of
  // its folder meet at the same separator, whatever folding did to the lengths before it.
  const std::string p = CaseFold_Utf8(path), f = CaseFold_Utf8(folder);
  if (p.size() < f.size() || p.compare(0, f.size(), f) != 0) return false;
  if (p.size() == f.size()) return true;
  return f.back() == '\\' || p[f.size()] == '\\';
}

bool Place_IsDriveRoot(std::string_view path) {
  if (path.size() == 3 && path[1] == ':' && path[2] == '\\') return true;
  if (path.size() > 2 && path[0] == '\\' && path[1] == '\\') {
    const std::size_t server = path.find('\\', 2);
    return server == std::string_view::npos || path.find('\\', server + 1) == std::string_view::npos;
  }
  return false;
}

std::string Place_Parent(std::string_view path) {
  if (path.empty() || Place_IsDriveRoot(path)) return std::string();
  const std::size_t slash = path.rfind('\\');
  if (slash == std::string_view::npos) return std::string();
  std::string parent(path.substr(0, slash));
  if (parent.size() == 2 && parent[1] == ':') parent += '\\';
  if (parent.size() <= 2) return std::string();  // the "\\" of a UNC path
  return parent;
}

PlaceCanon::PlaceCanon(PlaceSystem system) : system_(std::move(system)) {}

PlaceCanon::Known PlaceCanon::Step(const Known& parent, std::string_view step, bool askIdentity) {
  Known known;
  known.spelling = parent.spelling.empty() ? std::string(step) : Join(parent.spelling, step);
  // Below a place that does not exist nothing does: the system is not asked.
  if (!parent.exists && !parent.spelling.empty()) return known;
  // Only a generated short name holds a '~'; a long name is its own long spelling.
  if (system_.longName && step.find('~') != std::string_view::npos) {
    const std::string longPath = system_.longName(known.spelling);
    const std::string longStep = LastStep(longPath);
    if (!longStep.empty() && Place_NormalPath(longPath) == longPath)
      known.spelling = parent.spelling.empty() ? longPath : Join(parent.spelling, longStep);
  }
  if (askIdentity) known.exists = SeenAs(&known.spelling);
  return known;
}

bool PlaceCanon::SeenAs(std::string* spelling) {
  if (!system_.identity) return false;
  PlaceId id;
  if (!system_.fileIndex) {
    if (!system_.identity(*spelling, &id)) return false;
    const auto seen = byId_.emplace(id, *spelling).first;
    *spelling = seen->second;
    return true;
  }
  std::uint64_t index = 0;
  if (!system_.fileIndex(*spelling, &index)) return false;
  std::vector<Indexed>& places = byIndex_[index];
  if (places.empty()) {
    places.push_back({*spelling, PlaceId(), false});
    return true;
  }
  // Another place had this index: the same place, or one of another volume. Its identity was not
  // needed until now; it is asked by the spelling it was met with, which leads to it.
  const bool identified = system_.identity(*spelling, &id);
  for (Indexed& place : places) {
    if (!place.identified) place.identified = system_.identity(place.spelling, &place.id);
    if (identified && place.identified && place.id == id) {
      *spelling = place.spelling;
      return true;
    }
  }
  if (identified) places.push_back({*spelling, id, true});
  return true;
}

std::string PlaceCanon::Canonical(const std::string& normalPath, bool isFile) {
  if (normalPath.empty()) return std::string();
  // The prefixes of the path, root first; the deepest one already known is where the walk starts.
  std::vector<std::string> prefixes;
  for (std::string at = normalPath; !at.empty(); at = Place_Parent(at)) prefixes.push_back(at);
  const std::size_t last = isFile && prefixes.size() > 1 ? 1 : 0;  // the file's own step, if any
  Known known;
  std::size_t next = prefixes.size();
  for (std::size_t i = last; i < prefixes.size(); ++i) {
    const auto found = byFolded_.find(CaseFold_Utf8(prefixes[i]));
    if (found != byFolded_.end()) {
      known = found->second;
      next = i;
      break;
    }
  }
  for (std::size_t i = next; i-- > last;) {
    const std::string& prefix = prefixes[i];
    if (i + 1 == prefixes.size()) {
      // The root: its spelling is itself, unless its identity was met under another spelling.
      known = Step(Known{}, prefix, true);
    } else {
      const std::size_t parentLength = prefixes[i + 1].size();
      const std::size_t from = prefixes[i + 1].back() == '\\' ? parentLength : parentLength + 1;
      known = Step(known, std::string_view(prefix).substr(from), true);
    }
    byFolded_[CaseFold_Utf8(prefix)] = known;
  }
  if (last == 0) return known.spelling;
  const std::string& file = prefixes[0];
  const std::size_t parentLength = prefixes[1].size();
  const std::size_t from = prefixes[1].back() == '\\' ? parentLength : parentLength + 1;
  return Step(known, std::string_view(file).substr(from), false).spelling;
}
