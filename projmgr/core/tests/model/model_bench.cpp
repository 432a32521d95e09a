// Loading a project of 10,000 files in five folders against a solution of
// 30 nested types, matching every file against every type, and counting the
// actions of every file. The reference is `find DIRS -maxdepth 1 -type f`,
// timed in the same run as the lower bound of the walk.
#include <iph_file.hpp>
#include <iph_plain_exports.hpp>
#include <iph_project.hpp>
#include <iph_solution.hpp>
#include <iph_types.hpp>
#include <iphtrwreg.hpp>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// The 2,000 files of a folder cycle through the eight extensions, so each extension gets 250 files
// a folder and 1,250 in all. A change of these counts changes every result.
constexpr int kFolders = 5, kFilesPerFolder = 2000, kTypes = 30;
const char *const kExtensions[] = {"cbl", "cpy", "pli", "inc", "txt", "obj", "lst", "mak"};

// Filled once by makeTree and read by the benchmarks, so the tree has to exist before the first of
// them runs.
std::string root;
std::string dirList;

IPH_BOOLEAN noBuildKenning() { return 0; }

void writeText(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

void makeTree() {
  // The process id in the folder name, and in the object namespace below, keeps two runs at the
  // same time apart.
  root = std::filesystem::temp_directory_path() / ("orx-model-bench-" + std::to_string(getpid()));
  // Creates root on the way. The environment is set right after it, ahead of the first
  // IPHProject::find, which comes only when a benchmark runs.
  std::filesystem::create_directories(root + "/config");
  ::setenv("ORX_CONFIG_DIR", (root + "/config").c_str(), 1);
  ::setenv("ORX_OBJECT_NAMESPACE", ("bench-" + std::to_string(getpid())).c_str(), 1);
  ::setenv("CONFIG_PATH", (root + "/config").c_str(), 1);
  for (int f = 0; f < kFolders; ++f) {
    const std::string dir = root + "/src" + std::to_string(f);
    std::filesystem::create_directories(dir);
    // Each folder ends with a semicolon, the last one too, and the list goes into the project file
    // in that form.
    dirList += dir + ";";
    for (int i = 0; i < kFilesPerFolder; ++i)
      writeText(dir + "/file" + std::to_string(i) + "." + kExtensions[i % std::size(kExtensions)],
                "x");
  }
  // Type Tn holds its own mask and refers to Tn-1; every fifth one is negated.
  std::string solution = "-Info\r\n+name=Bench\r\n+version=1\r\n";
  for (int t = 0; t < kTypes; ++t) {
    // For t = 10 the extension index is 10 % 8 = 2, and the mask becomes "*.pli;!T9"; for t = 11
    // it is "*.inc;T10". T0 has no reference and ends the chain, so T29 can lead back through all
    // the types before it.
    std::string mask = std::string("*.") + kExtensions[t % std::size(kExtensions)];
    if (t > 0)
      mask += (t % 5 == 0 ? ";!T" : ";T") + std::to_string(t - 1);
    solution += "-Types::T" + std::to_string(t) + "\r\n+mask=" + mask + "\r\n";
  }
  // The ten actions take T0, T3 and so on up to T27 as input. With kTypes below 28 the last ones
  // would name types the solution does not define.
  for (int a = 0; a < 10; ++a)
    solution += "-FileTools::A" + std::to_string(a) + "\r\n+title=A\r\n+program=p\r\n+input=T" +
                std::to_string(a * 3) + "\r\n";
  writeText(root + "/config/bench.slx", solution);
  writeText(root + "/bench.pxp", "-ProjectInfo\r\n+name=Bench\r\n+type=bench.slx\r\n"
                                 "-BuildInfo\r\n+target=b\r\n+makefile=b.mak\r\n"
                                 "-LocationInfo\r\n+defaultDir=" +
                                     root + "\r\n+dirs=" + dirList + "\r\n");
}

void BM_LoadFiles(benchmark::State &state) {
  // The lookup stays outside the timed loop; only the refresh and the filling of the list are
  // measured.
  IPHProject::Ptr project = IPHProject::find((root + "/bench.pxp").c_str());
  for (auto _ : state) {
    project->refreshAllFiles();
    std::vector<IPHFile *> files;
    project->files(files);
    benchmark::DoNotOptimize(files.size());
  }
  state.counters["files"] = kFolders * kFilesPerFolder;
}

void BM_MatchEveryFileAgainstEveryType(benchmark::State &state) {
  IPHProject::Ptr project = IPHProject::find((root + "/bench.pxp").c_str());
  std::vector<IPHFile *> files;
  project->files(files);
  // A reference into the solution reached through project, which stays in scope for the whole
  // loop.
  auto &types = project->solution()->types()->types();
  for (auto _ : state) {
    // The sum goes to DoNotOptimize, which keeps the compiler from dropping the matching as unused
    // work.
    long matched = 0;
    for (IPHFile *file : files)
      for (const IPHType &type : types)
        matched += type.matches(*file) ? 1 : 0;
    benchmark::DoNotOptimize(matched);
  }
  // Counts the pairs tested, not the hits: 10,000 files times 30 types give 300,000.
  state.counters["matches"] = static_cast<double>(files.size() * types.size());
}

void BM_NumberOfTools(benchmark::State &state) {
  IPHProject::Ptr project = IPHProject::find((root + "/bench.pxp").c_str());
  for (auto _ : state) {
    // The refresh is kept out of the measured time, yet every iteration counts on a newly
    // refreshed list. The file pointers are fetched again after each refresh.
    state.PauseTiming();
    project->refreshAllFiles();
    std::vector<IPHFile *> files;
    project->files(files);
    state.ResumeTiming();
    unsigned long tools = 0;
    for (IPHFile *file : files)
      tools += file->getNumberOfTools();
    benchmark::DoNotOptimize(tools);
  }
}

// The lower bound of the walk: find(1) over the same folders.
void BM_ReferenceFind(benchmark::State &state) {
  // The measured time includes starting the shell, find and wc, and pclose waits for their end.
  std::string command = "find";
  for (int f = 0; f < kFolders; ++f)
    command += " " + root + "/src" + std::to_string(f);
  command += " -maxdepth 1 -type f | wc -l";
  for (auto _ : state) {
    FILE *pipe = ::popen(command.c_str(), "r");
    char buffer[64] = {};
    benchmark::DoNotOptimize(std::fread(buffer, 1, sizeof buffer - 1, pipe));
    ::pclose(pipe);
  }
}

// IphFilesInTypes over the project's 10,000 files and five types, which
// finds the project by name on every call, against the same classification
// done with typesMatch directly.
const char *const kFiveTypes = "T3;T7;T12;T20;T29";

// The records start zeroed, and snprintf cuts a path that is longer than its field, so the name
// stays terminated.
std::vector<UIFILES_LIST> fileRecords(const IPHProject &project) {
  std::vector<IPHFile *> files;
  project.files(files);
  std::vector<UIFILES_LIST> records(files.size());
  for (size_t i = 0; i < files.size(); ++i)
    std::snprintf(records[i].File.szFilePathName, sizeof records[i].File.szFilePathName, "%s",
                  files[i]->fullName().data());
  return records;
}

void BM_FilesInTypesExport(benchmark::State &state) {
  const std::string file = root + "/bench.pxp";
  IPHProject::Ptr project = IPHProject::find(file.c_str());
  // Built before the loop, by the same function as for the direct variant, so both classify the
  // same paths.
  std::vector<UIFILES_LIST> records = fileRecords(*project);
  for (auto _ : state)
    benchmark::DoNotOptimize(IphFilesInTypes(file.c_str(), kFiveTypes, records.data(),
                                             static_cast<IPH_ULONG>(records.size())));
  state.counters["files"] = static_cast<double>(records.size());
}

void BM_FilesInTypesDirect(benchmark::State &state) {
  IPHProject::Ptr project = IPHProject::find((root + "/bench.pxp").c_str());
  std::vector<UIFILES_LIST> records = fileRecords(*project);
  // The project, solution and types are looked up once here, whereas the export gets the project's
  // file name on each call.
  const IPHTypes &types = *project->solution()->types();
  const IString list(kFiveTypes);
  // The type list is converted once, above; the path of each record is converted inside the timed
  // loop.
  for (auto _ : state)
    for (UIFILES_LIST &record : records)
      record.fFileValidForAType =
          types.typesMatch(list, IString(record.File.szFilePathName)) ? 1 : 0;
  state.counters["files"] = static_cast<double>(records.size());
}

BENCHMARK(BM_FilesInTypesExport)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesInTypesDirect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReferenceFind)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadFiles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MatchEveryFileAgainstEveryType)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NumberOfTools)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv) {
  makeTree();
  // Static, because the registration takes a pointer and the entries then last as long as the
  // process. Only the first entry is set.
  static const IPHTrwEntries entries{&noBuildKenning, nullptr, nullptr, nullptr,
                                     nullptr,         nullptr, nullptr, nullptr};
  iphRegisterTrwEntries(&entries);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // Only after the last benchmark, as they all read the tree; the configuration folder lies under
  // root and goes with it.
  std::filesystem::remove_all(root);
  return 0;
}
