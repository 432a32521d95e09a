// Help index lookups against grep -F: 50,000 entries in ten .NDX files;
// 1,000 topics looked up through get_ndx_help, and the same topics searched
// by one grep -F run over the files. Prints both times and their ratio.
#include "orxwtrw.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

// Fills a temporary folder with generated index files, points the library at them through the
// environment, then times its lookups and a grep run. The environment must be complete before the
// first lookup, which is timed apart as the index build. The folder is removed before the figures
// are printed, and the exit code is 0 only when all lookups matched.
int main() {
  namespace fs = std::filesystem;
  // The process id keeps runs at the same time in separate folders.
  const fs::path dir = fs::temp_directory_path() / ("ndx-bench-" + std::to_string(::getpid()));
  fs::create_directories(dir);
  ::setenv("ORX_OBJECT_NAMESPACE", ("ndx-bench-" + std::to_string(::getpid())).c_str(), 1);
  ::setenv("BOOKSHELF", dir.c_str(), 1);
  constexpr int kFiles = 10, kPerFile = 5000, kLookups = 1000;
  std::string list;
  for (int f = 0; f < kFiles; ++f) {
    const std::string name = "book" + std::to_string(f) + ".ndx";
    std::ofstream out(dir / name);
    out << "EXTENSIONS: c h\nDESCRIPTION: Book " << f << "\n";
    for (int e = 0; e < kPerFile; ++e)
      out << "(topic_" << f << "_" << e << ", nuview book" << f << ".inf ~)\n";
    // Names are joined with '+', where the library splits the list: book0.ndx+book1.ndx and so on.
    list += (list.empty() ? "" : "+") + name;
  }
  ::setenv("ORXPLINDX", list.c_str(), 1);
  std::vector<std::string> topics;
  std::ofstream patterns(dir / "topics.txt");
  for (int i = 0; i < kLookups; ++i) {
    // 7919 shares no factor with 5000, so no entry number repeats: i = 1 gives topic_7_2919, i = 2
    // gives topic_4_838.
    const int f = (i * 7) % kFiles, e = (i * 7919) % kPerFile;
    topics.push_back("topic_" + std::to_string(f) + "_" + std::to_string(e));
    // The comma ends the topic, so topic_0_1 does not also select topic_0_10.
    patterns << "(" << topics.back() << ",\n";
  }
  // Closing writes out the buffered patterns before grep reads them.
  patterns.close();

  char *file, *description, *program, *parameters;
  const auto build = std::chrono::steady_clock::now();
  get_ndx_help("warm-up", nullptr, file, description, program, parameters);
  const auto start = std::chrono::steady_clock::now();
  int found = 0;
  for (const std::string &topic : topics)
    found += get_ndx_help(topic.c_str(), "c", file, description, program, parameters);
  const auto end = std::chrono::steady_clock::now();

  std::string command = "cd '" + dir.string() + "' && grep -F -f topics.txt";
  for (int f = 0; f < kFiles; ++f)
    command += " book" + std::to_string(f) + ".ndx";
  command += " > /dev/null";
  const auto grepStart = std::chrono::steady_clock::now();
  const int status = std::system(command.c_str());
  const auto grepEnd = std::chrono::steady_clock::now();
  fs::remove_all(dir);

  using ms = std::chrono::duration<double, std::milli>;
  const double build_ms = ms(start - build).count(), lookups = ms(end - start).count();
  const double grep = ms(grepEnd - grepStart).count();
  std::printf("index build: %.1f ms\n%d lookups (%d found): %.1f ms\n", build_ms, kLookups, found,
              lookups);
  std::printf("grep -F, one run over the files: %.1f ms (status %d)\n", grep, status);
  // Below 1 the lookups were faster; the index build is not counted.
  std::printf("ratio lookups / grep: %.2f\n", lookups / grep);
  return found == kLookups ? 0 : 1;
}
