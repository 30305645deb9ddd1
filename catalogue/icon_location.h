// Icon location texts: a file path, optionally followed by a comma and a decimal icon index.
// Only a comma followed by one or more digits at the very end counts as an index; anything else
// (a negative index, blanks after the digits, quotes around the path) stays part of the path.
#pragma once

// What SplitIconLocation returns for an index too large for a non-negative int: no icon has it.
constexpr int kNoIconIndex = -1;

// Cuts a trailing ",<digits>" off `location` in place and returns the index (0 when there is none).
// An index past the largest int (2147483647) names no icon and gives kNoIconIndex: handed on, it
// would wrap to a small index, or to -1, which asks the platform for the icon count instead.
int SplitIconLocation(char* location);
