// The size of the buffers that hold a shortcut's path or its target's, terminator included: the
// drag-and-uninstall command line and the shell link both fill them.
#pragma once

#include <cstddef>

constexpr std::size_t kShortcutPathSize = 2048;
