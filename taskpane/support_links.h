// The selected program's support links kept as texts of their own: 1024 bytes each, empty for none.
// A source of 1024 characters or more does not fit and counts as no link at all, so its command is
// grayed rather than opening a cut-off address.
#pragma once

constexpr int kSupportLinkSize = 1024;

// Copies source into target (kSupportLinkSize bytes) when present and shorter than
// kSupportLinkSize characters; otherwise target becomes empty.
void CopySupportLink(char* target, const char* source);
