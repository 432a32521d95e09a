// Section-key files against cp of the same file, as ratios of one run:
// a 200-section/2,000-key solution file loaded, queried 2,000 times and
// rewritten; a project holding one 1 MB escaped value loaded and rewritten.
#include "iphpjio.hpp"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

double seconds(const std::chrono::steady_clock::time_point &start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double copyTime(const std::string &file, int rounds) {
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i)
    if (std::system(("cp '" + file + "' '" + file + ".copy'").c_str()) != 0)
      return -1;
  return seconds(start) / rounds;
}

char *s(const std::string &text) { return const_cast<char *>(text.c_str()); }

} // namespace

int main() {
  const std::string dir = std::filesystem::temp_directory_path().string() + "/orx-pjio-bench-" +
                          std::to_string(::getpid());
  std::system(("mkdir -p '" + dir + "'").c_str());
  const int rounds = 20;

  const std::string solution = dir + "/big.slx";
  {
    std::ofstream out(solution, std::ios::binary);
    for (int sct = 0; sct < 200; ++sct) {
      out << "\r\n-FileTools::tool" << sct << "\r\n";
      for (int k = 0; k < 10; ++k)
        out << "+key" << k << "=value of key " << k << " in section " << sct << "\\n\r\n";
    }
    out << '\x1A';
  }
  auto start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    IPHPjio store(solution.c_str(), 2, 1000, 1000);
    IString value;
    for (int q = 0; q < 2000; ++q)
      store.queryProjectData(s("FileTools::tool" + std::to_string(q % 200)),
                             s("key" + std::to_string(q % 10)), value);
    store.writeOutFile();
  }
  const double solutionTime = seconds(start) / rounds;
  const double solutionCopy = copyTime(solution, rounds);

  const std::string project = dir + "/big.pxp";
  {
    std::string raw(1 << 20, '\0');
    for (size_t i = 0; i < raw.size(); ++i)
      raw[i] = static_cast<char>(i * 7);
    std::ofstream(project, std::ios::binary) << "-P\r\n\x1A";
    IPHPjio store(project.c_str(), 2, 1000, 1000);
    store.writeProjectData(s("P"), s("data"), raw.data(), static_cast<IPH_ULONG>(raw.size()), 1);
  }
  start = std::chrono::steady_clock::now();
  for (int r = 0; r < rounds; ++r) {
    IPHPjio store(project.c_str(), 2, 1000, 1000);
    IString value;
    store.queryProjectData(s("P"), s("data"), value);
    store.writeOutFile();
  }
  const double projectTime = seconds(start) / rounds;
  const double projectCopy = copyTime(project, rounds);

  std::printf("solution 200x10: %.3f ms, cp %.3f ms, ratio %.2f\n", solutionTime * 1e3,
              solutionCopy * 1e3, solutionTime / solutionCopy);
  std::printf("project 1 MB value: %.3f ms, cp %.3f ms, ratio %.2f\n", projectTime * 1e3,
              projectCopy * 1e3, projectTime / projectCopy);
  std::system(("rm -rf '" + dir + "'").c_str());
  return 0;
}
