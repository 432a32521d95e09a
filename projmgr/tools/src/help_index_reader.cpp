// Reading one .NDX file: extensions, description and entries.
#include "help_index.hpp"

#include <iphtrace.hpp>

#include <cctype>

namespace {
constexpr const char *kScope = "FileList::FileList()";
constexpr size_t kLinePiece = 1023;

void problem(const std::string &text) { IPHTrace(kScope, 1, "IPHCSTNF").write(text.c_str()); }

// The lines of BYTES, without their ends; over-long lines come in pieces.
std::vector<std::string> linesOf(const std::string &bytes) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < bytes.size()) {
    size_t end = bytes.find('\n', at);
    const bool ended = end != std::string::npos;
    if (!ended)
      end = bytes.size();
    std::string line = bytes.substr(at, end - at);
    at = ended ? end + 1 : end;
    if (!line.empty() && line.back() == '\r')
      line.pop_back();
    do {
      lines.push_back(line.substr(0, kLinePiece));
      line.erase(0, kLinePiece);
    } while (!line.empty());
  }
  return lines;
}

std::vector<std::string> words(const std::string &line) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < line.size()) {
    const size_t start = line.find_first_not_of(' ', at);
    if (start == std::string::npos)
      break;
    size_t end = line.find(' ', start);
    if (end == std::string::npos)
      end = line.size();
    out.push_back(line.substr(start, end - start));
    at = end;
  }
  return out;
}

size_t skipBlanks(const std::string &line, size_t at) {
  while (at < line.size() && line[at] == ' ')
    ++at;
  return at;
}

// The entries of one line; false when one was left incomplete.
bool readEntries(const std::string &line, std::vector<NdxFile::Entry> &entries) {
  size_t at = 0;
  for (;;) {
    const size_t open = line.find('(', at);
    if (open == std::string::npos)
      return true;
    const size_t topicStart = skipBlanks(line, open + 1);
    const size_t comma = line.find(',', topicStart);
    if (comma == std::string::npos)
      return false;
    NdxFile::Entry entry;
    entry.topic = line.substr(topicStart, comma - topicStart);
    const size_t programStart = skipBlanks(line, comma + 1);
    const size_t programEnd = line.find(' ', programStart);
    if (programStart >= line.size() || programEnd == std::string::npos)
      return false;
    entry.program = line.substr(programStart, programEnd - programStart);
    const size_t parametersStart = skipBlanks(line, programEnd);
    int depth = 0;
    size_t close = std::string::npos;
    for (size_t i = parametersStart; i < line.size(); ++i) {
      if (line[i] == '(') {
        ++depth;
      } else if (line[i] == ')') {
        if (depth == 0) {
          close = i;
          break;
        }
        --depth;
      }
    }
    if (close == std::string::npos)
      return false;
    size_t parametersEnd = close;
    while (parametersEnd > parametersStart && line[parametersEnd - 1] == ' ')
      --parametersEnd;
    entry.parameters = line.substr(parametersStart, parametersEnd - parametersStart);
    entries.push_back(std::move(entry));
    at = close + 1;
  }
}
} // namespace

size_t NdxFile::encodedSize() const {
  size_t size = 4 + name.size() + 1;
  for (const std::string &extension : extensions)
    size += extension.size() + 1;
  size += 1 + description.size() + 1;
  for (const Entry &entry : entries)
    size += 1 + entry.topic.size() + 1 + entry.program.size() + 1 + entry.parameters.size() + 1;
  return size + 1;
}

NdxFile readNdxFile(const std::string &name, const std::string &bytes) {
  NdxFile file;
  file.name = name;
  const std::vector<std::string> lines = linesOf(bytes);
  const std::string first = lines.empty() ? std::string() : lines[0];
  const std::vector<std::string> firstWords = words(first);
  if (firstWords.empty() || firstWords[0] != "EXTENSIONS:") {
    file.extensions.push_back("*");
    problem("Missing EXTENSIONS section in \"" + name + "\" on line 1.");
  } else {
    file.extensions.assign(firstWords.begin() + 1, firstWords.end());
    if (file.extensions.empty())
      file.extensions.push_back("*");
  }
  const std::string second = lines.size() > 1 ? lines[1] : std::string();
  if (second.rfind("DESCRIPTION", 0) != 0) {
    problem("Missing DESCRIPTION section in \"" + name + "\" on line 2.");
  } else if (const size_t colon = second.find(':'); colon != std::string::npos) {
    size_t at = skipBlanks(second, colon + 1);
    size_t end = at;
    while (end < second.size() && std::isprint(static_cast<unsigned char>(second[end])))
      ++end;
    file.description = second.substr(at, end - at);
  }
  for (size_t number = 3; number <= lines.size(); ++number) {
    std::vector<NdxFile::Entry> entries;
    const bool complete = readEntries(lines[number - 1], entries);
    for (NdxFile::Entry &entry : entries) {
      // An entry's length is one byte: what does not fit is left out.
      if (entry.topic.size() + entry.program.size() + entry.parameters.size() > 251) {
        problem("There is an entry too long in file \"" + name + "\" on line " +
                std::to_string(number) + ".");
        continue;
      }
      file.entries.push_back(std::move(entry));
    }
    if (!complete)
      problem("There is an incomplete entry in file \"" + name + "\" on line " +
              std::to_string(number) + ".");
  }
  return file;
}
