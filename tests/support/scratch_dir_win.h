// A scratch folder outside the temporary folder, for tests whose child program must see it as an
// ordinary place: the temporary folder is the user's own, where nothing starts checked as a leftover.
// It lies directly below C:\ with a name of its own and goes with everything in it afterwards.
#pragma once

#include "tests/support/registry_sandbox_win.h"

class ScratchDir : public TempDir {
 public:
  ScratchDir() : TempDir("C:\\") {}
};
