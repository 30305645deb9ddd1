// The CRC-32 that the end lines of leftover manifests and install traces carry: the one of zip and
// PNG (polynomial 0xEDB88320, reflected, starting from and finished with all ones), so any tool can
// check a file by hand.
#pragma once

#include <cstdint>
#include <string_view>

// The CRC-32 of what crc covered followed by bytes; 0 for nothing yet, so Crc32_Update(0, "123456789")
// is 0xCBF43926.
std::uint32_t Crc32_Update(std::uint32_t crc, std::string_view bytes);
