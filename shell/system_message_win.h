// The system's own text for an error code (FormatMessage), as the command line explains a failure:
// "<code>: <text>", or the code alone where the system has no text for it.
#pragma once

#include <string>

// The text without its line break; empty when the system has none for the code.
std::string SystemMessage_Text(unsigned long code);
