// Golden files: expected outputs kept byte for byte under tests/<subsystem>/golden/. Placeholders
// such as {DATE} stand for the parts that vary from machine to machine and are filled in by the test.
#pragma once

#include <fstream>
#include <map>
#include <sstream>
#include <string>

inline std::string SourcePath(const std::string& relative) {
  return std::string(TEST_SOURCE_DIR) + "/" + relative;
}

inline std::string ReadBinaryFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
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
