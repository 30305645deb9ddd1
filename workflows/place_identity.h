// Places compared by what they are, not by how they are spelt. One folder has many spellings: upper
// and lower case in every script, a short name (C:\PROGRA~1), an environment reference
// (%ProgramFiles%), quotes, a "\\?\" prefix, a junction or a second drive letter that leads to it, a
// share of this machine. Whatever decides that one place lies inside another (the leftover rules)
// first turns both into their canonical spelling here, and then compares the spellings with the one
// case rule (catalogue/case_fold.h).
//
// A canonical spelling is built step by step from the root: each step is made long, and each step
// that exists is looked up by its identity (volume serial and file index): the first spelling seen of
// an identity is the spelling of that place from then on, so every later spelling of it (and of
// everything below it) becomes the same text. Steps below one that does not exist keep their text.
// Any existing step may be another's alias (a drive letter made by subst, or under Wine every drive,
// leads to a folder that is an ordinary step of another spelling), so no step can skip the lookup; but
// where the system tells the file index alone, and more cheaply than the volume serial, only places
// that share a file index are asked for their whole identity: one place has one index.
//
// Platform-free: the system's answers (environment, long names, identities) are passed in;
// leftover_scan_win.cpp supplies the real ones, tests supply their own (Wine makes no junctions).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

struct PlaceId {
  std::uint32_t volume = 0;
  std::uint64_t file = 0;
  bool operator<(const PlaceId& o) const { return volume != o.volume ? volume < o.volume : file < o.file; }
  bool operator==(const PlaceId& o) const { return volume == o.volume && file == o.file; }
};

struct PlaceSystem {
  // The text with its environment references expanded (the text itself when it holds none).
  std::function<std::string(const std::string& text)> expand;
  // The long spelling of an existing path (every short name made long); empty when there is none.
  std::function<std::string(const std::string& path)> longName;
  // The identity of an existing file or folder; false when it does not exist or cannot be opened.
  std::function<bool(const std::string& path, PlaceId* id)> identity;
  // The file index alone (PlaceId::file) of an existing file or folder, false as identity is; may be
  // left empty, and is used only together with identity.
  std::function<bool(const std::string& path, std::uint64_t* index)> fileIndex;
};

// A path made comparable: blanks around it gone, '/' as '\', doubled separators and a trailing one
// dropped (a drive root keeps its "X:\"). Empty for anything that is not an absolute path ("X:\..."
// or "\\server\share...") or that holds a "." or ".." step, a character no file name may hold, or a
// step that ends in a blank or a dot (Windows would reach another file), so that no path can reach
// out of where it appears to be. Quotes around the whole path are dropped; any other quote refuses it.
std::string Place_NormalPath(std::string_view path);

// The path a registry value or a link names, as it can be shown and reached: every double quote
// gone (a stray one too: no file name holds one), environment references expanded whatever the value
// type (with expand, when given), a "\\?\", "\??\" or "\\.\" prefix before a drive dropped and
// "\\?\UNC\server" read as "\\server", then made normal. Empty when that gives no absolute path.
std::string Place_Readable(std::string_view text,
                           const std::function<std::string(const std::string&)>& expand);

// Whether path is folder or lies below it: normal paths, compared by their case foldings.
bool Place_IsInside(std::string_view path, std::string_view folder);
// "X:\" or "\\server\share".
bool Place_IsDriveRoot(std::string_view path);
// The folder of a normal path, empty for a drive root.
std::string Place_Parent(std::string_view path);

// Canonical spellings, remembered for one decision (the identities a search meets).
class PlaceCanon {
 public:
  explicit PlaceCanon(PlaceSystem system = {});

  // The canonical spelling of a normal path (empty for an empty one). With isFile the last step is
  // taken as a file: made long, but not looked up by identity (files are never junctions, and a
  // search meets thousands of them).
  std::string Canonical(const std::string& normalPath, bool isFile = false);

 private:
  struct Known {
    std::string spelling;
    bool exists = false;
  };
  // A place met with a file index: its spelling, and its identity once it was needed.
  struct Indexed {
    std::string spelling;
    PlaceId id;
    bool identified = false;
  };
  Known Step(const Known& parent, std::string_view step, bool askIdentity);
  // The spelling the place at `spelling` was first seen by, looked up by identity or by file index;
  // false when it does not exist.
  bool SeenAs(std::string* spelling);

  PlaceSystem system_;
  std::map<std::string, Known> byFolded_;  // the case folding of a normal path: what it is
  std::map<PlaceId, std::string> byId_;    // an identity: the first spelling seen of it
  // A file index: the places seen with it, first seen first, each a different identity.
  std::map<std::uint64_t, std::vector<Indexed>> byIndex_;
};
