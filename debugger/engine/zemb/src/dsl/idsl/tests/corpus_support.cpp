#include "corpus_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <unistd.h>

namespace idsl_test {

namespace {

std::string run(const std::string &command) {
  std::unique_ptr<FILE, int (*)(FILE *)> pipe(popen(command.c_str(), "r"), pclose);
  if (!pipe)
    throw std::runtime_error("cannot run " + command);
  std::string out;
  char buf[65536];
  std::size_t n;
  while ((n = fread(buf, 1, sizeof buf, pipe.get())) > 0)
    out.append(buf, n);
  return out;
}

bool is_hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Leading lower-case hexadecimal number of `text` from `at`; the position after it in `at`.
std::optional<std::uint32_t> hex_at(const std::string &text, std::size_t &at) {
  std::size_t begin = at;
  while (at < text.size() && is_hex_digit(text[at]))
    ++at;
  if (at == begin || at - begin > 8)
    return std::nullopt;
  return static_cast<std::uint32_t>(std::stoul(text.substr(begin, at - begin), nullptr, 16));
}

// Address of the section header line "[nn] .text PROGBITS address ...".
std::optional<std::uint32_t> text_address(const std::string &sections) {
  std::istringstream in(sections);
  std::string line;
  while (std::getline(in, line)) {
    auto bracket = line.find("] ");
    if (bracket == std::string::npos)
      continue;
    std::istringstream fields(line.substr(bracket + 2));
    std::string name, type, address;
    if (!(fields >> name >> type >> address) || name != ".text")
      continue;
    std::size_t at = 0;
    auto value = hex_at(address, at);
    if (value && at == address.size())
      return value;
  }
  return std::nullopt;
}

// Target of a direct branch or call as objdump prints it ("jne 1f3 <f+0x13>").
std::optional<std::uint32_t> direct_target(const std::string &text) {
  auto blank = text.find_first_of(" \t");
  if (blank == std::string::npos)
    return std::nullopt;
  std::string word = text.substr(0, blank);
  if (word != "call" && word[0] != 'j' && word.rfind("loop", 0) != 0)
    return std::nullopt;
  std::size_t at = text.find_first_not_of(" \t", blank);
  if (at == std::string::npos)
    return std::nullopt;
  auto target = hex_at(text, at);
  if (!target || (at != text.size() && text.compare(at, 2, " <") != 0))
    return std::nullopt;
  return target;
}

} // namespace

Text_Section load_text_bytes(const std::string &elf_path) {
  Text_Section t;
  // Address of .text from the section headers.
  auto address = text_address(run("readelf -SW '" + elf_path + "'"));
  if (!address)
    throw std::runtime_error("no .text in " + elf_path);
  t.address = *address;

  std::string tmp = (std::filesystem::temp_directory_path() / "idsl_text_XXXXXX").string();
  int fd = mkstemp(tmp.data());
  if (fd < 0)
    throw std::runtime_error("mkstemp");
  close(fd);
  run("objcopy -O binary --only-section=.text '" + elf_path + "' " + tmp);
  std::ifstream in(tmp, std::ios::binary);
  t.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::remove(tmp.c_str());
  if (t.bytes.empty())
    throw std::runtime_error("empty .text in " + elf_path);
  return t;
}

Text_Section load_text_section(const std::string &elf_path) {
  Text_Section t = load_text_bytes(elf_path);
  std::istringstream dump(
      run("objdump -d -z -j .text -M intel --insn-width=16 --no-show-raw-insn '" + elf_path + "'"));
  // Instruction lines: blanks, the address, ":", a tab, the text.
  std::string line;
  while (std::getline(dump, line)) {
    std::size_t at = line.find_first_not_of(' ');
    if (at == std::string::npos)
      continue;
    auto address = hex_at(line, at);
    if (!address || line.compare(at, 2, ":\t") != 0)
      continue;
    t.starts.push_back(*address);
    auto target = direct_target(line.substr(at + 2));
    t.direct_targets.push_back(target.value_or(0));
    t.has_direct_target.push_back(target.has_value());
  }
  return t;
}

} // namespace idsl_test
