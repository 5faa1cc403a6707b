#pragma once
// The process log as tests read it back: its lines, and the text of a line
// after its header "[time stamp] [thread] ".
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace testsupport {

// The file's lines, split at CR LF, the log's line end; a last line without
// one (a line being written) is kept as it is. No file: no lines.
inline std::vector<std::string> ReadLogLines(const std::filesystem::path& AFile) {
  std::ifstream in(AFile, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < bytes.size()) {
    const size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos) {
      lines.push_back(bytes.substr(start));
      break;
    }
    lines.push_back(bytes.substr(start, end - start));
    start = end + 2;
  }
  return lines;
}

// What follows "[time stamp] [thread] " of a line: "[DEBUG] text" for a level
// line, the text alone for a header line; a line without that header whole.
inline std::string AfterLineHeader(const std::string& ALine) {
  const size_t thread = ALine.find("] [");
  if (ALine.empty() || ALine[0] != '[' || thread == std::string::npos) return ALine;
  const size_t end = ALine.find("] ", thread + 3);
  return end == std::string::npos ? ALine : ALine.substr(end + 2);
}

// AfterLineHeader of every line of the file.
inline std::vector<std::string> ReadLogTexts(const std::filesystem::path& AFile) {
  std::vector<std::string> texts;
  for (const std::string& line : ReadLogLines(AFile)) texts.push_back(AfterLineHeader(line));
  return texts;
}

}  // namespace testsupport
