#include "corpus_support.hpp"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <regex>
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

} // namespace

Text_Section load_text_bytes(const std::string &elf_path) {
  Text_Section t;
  // Address of .text from the section headers.
  std::string sections = run("readelf -SW '" + elf_path + "'");
  std::regex text_line(R"(\]\s+\.text\s+\S+\s+([0-9a-f]+)\s)");
  std::smatch m;
  if (!std::regex_search(sections, m, text_line))
    throw std::runtime_error("no .text in " + elf_path);
  t.address = static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16));

  char tmp[] = "/tmp/idsl_text_XXXXXX";
  int fd = mkstemp(tmp);
  if (fd < 0)
    throw std::runtime_error("mkstemp");
  close(fd);
  run("objcopy -O binary --only-section=.text '" + elf_path + "' " + tmp);
  std::ifstream in(tmp, std::ios::binary);
  t.bytes.assign(std::istreambuf_iterator<char>(in), {});
  std::remove(tmp);
  if (t.bytes.empty())
    throw std::runtime_error("empty .text in " + elf_path);
  return t;
}

Text_Section load_text_section(const std::string &elf_path) {
  Text_Section t = load_text_bytes(elf_path);
  std::smatch m;

  std::istringstream dump(
      run("objdump -d -z -j .text -M intel --insn-width=16 --no-show-raw-insn '" + elf_path + "'"));
  std::regex insn(R"(^\s*([0-9a-f]+):\t(.*)$)");
  std::regex branch(R"(^(call|jmp|j[a-z]+|loop[a-z]*)\s+([0-9a-f]+)( <.*)?$)");
  std::string line;
  while (std::getline(dump, line)) {
    if (!std::regex_match(line, m, insn))
      continue;
    t.starts.push_back(static_cast<std::uint32_t>(std::stoul(m[1], nullptr, 16)));
    std::string text = m[2];
    std::smatch b;
    if (std::regex_match(text, b, branch)) {
      t.direct_targets.push_back(static_cast<std::uint32_t>(std::stoul(b[2], nullptr, 16)));
      t.has_direct_target.push_back(true);
    } else {
      t.direct_targets.push_back(0);
      t.has_direct_target.push_back(false);
    }
  }
  return t;
}

} // namespace idsl_test
