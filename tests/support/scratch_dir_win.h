// A scratch folder outside the temporary folder, for tests whose child program must see it as an
// ordinary place: the temporary folder is the user's own, where nothing starts checked as a leftover.
// It lies directly below C:\ with a name of its own and goes with everything in it afterwards.
#pragma once

#include <string>

class ScratchDir {
 public:
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "\\" + name; }
  // Creates a file (and missing folders) with the given contents; returns its path.
  std::string Touch(const std::string& relative, const std::string& contents = "x") const;

 private:
  std::string path_;
};
