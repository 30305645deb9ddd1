// Icon location texts: a file path, optionally followed by a comma and a decimal icon index.
// Only a comma followed by one or more digits at the very end counts as an index; anything else
// (a negative index, blanks after the digits, quotes around the path) stays part of the path.
#pragma once

// Cuts a trailing ",<digits>" off `location` in place and returns the index (0 when there is none).
// Digits are read as an unsigned number; one too large for 32 bits wraps, so it names no icon.
unsigned SplitIconLocation(char* location);
