// Golden files: expected outputs kept byte for byte under tests/<subsystem>/golden/. Placeholders
// such as {DATE} stand for the parts that vary from machine to machine and are filled in by the test.
#pragma once

#include <map>
#include <string>

#include "tests/support/file_text.h"

inline std::string SourcePath(const std::string& relative) {
  return std::string(TEST_SOURCE_DIR) + "/" + relative;
}

inline std::string ReadGolden(const std::string& relative,
                              const std::map<std::string, std::string>& fills = {}) {
  std::string text = ReadBinaryFile(SourcePath(relative));
  for (const auto& [placeholder, value] : fills) {
    for (std::size_t at = 0; (at = text.find(placeholder, at)) != std::string::npos; at += value.size())
      text.replace(at, placeholder.size(), value);
  }
  return text;
}
