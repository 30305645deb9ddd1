// The local target path stored in a shell link (.lnk) file, read from its bytes. The leftover search
// reads every shortcut of the Start menus; loading each through the shell's link object costs
// milliseconds, reading the stored path costs microseconds. Links this reader does not take (no local
// path stored, a network target, a path built from environment variables) are left to the shell.
//
// Layout read (all integers little-endian; the shell link binary format):
//
//   header     size = 0x4C | CLSID 00021401-0000-0000-C000-000000000046 | link flags (u32 at 0x14) | ...
//   id list    present when flags & 0x01: u16 size | size bytes
//   link info  present when flags & 0x02: u32 size | u32 header size | u32 link info flags
//              | u32 volume id offset | u32 local base path offset | u32 network link offset
//              | u32 common path suffix offset | ...          (offsets from the start of link info)
//   local path = the zero-terminated ANSI text at the local base path offset, followed by the one at
//                the common path suffix offset; present when link info flags & 0x01
#pragma once

#include <cstddef>
#include <string>

// True with the target in *target when the link stores a whole local path for it in plain ASCII;
// false (target untouched) for anything else, damaged bytes and paths in a code page included.
bool ShellLink_LocalTarget(const unsigned char* bytes, std::size_t size, std::string* target);
