// Fitting a long text into a narrow column by cutting it in the middle, not at the end: of two paths
// that share a long start, the end is what tells them apart. The caller measures (in whatever unit
// its column has), so the rule runs without a window.
#pragma once

#include <functional>
#include <string>

// The text as it fits in width: whole when it fits; else its start, "...", and its last part (from the
// last backslash on) kept whole, with as much of the start as fits; when even "..." and the last part
// do not fit, "..." and as much of the end as fits. Never cuts inside a UTF-8 sequence. Returns "..."
// alone when nothing more fits.
std::string MiddleCut(const std::string& text, int width,
                      const std::function<int(const std::string&)>& measure);
