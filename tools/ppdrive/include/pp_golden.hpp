// Helpers of the golden-file tests that run ppdrive: reading files, quoting shell words, and
// comparing a run's streams with the reviewed file (ORX_UPDATE_GOLDEN=1 writes it instead).
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace pp::test {

inline std::string slurp(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What a shell command writes to its standard output.
inline std::string commandOutput(const std::string &command) {
  std::string out;
  FILE *pipe = ::popen(command.c_str(), "r");
  if (!pipe)
    return out;
  char buffer[4096];
  size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  ::pclose(pipe);
  return out;
}

inline std::string shellQuoted(const std::string &text) {
  std::string out = "'";
  for (const char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// Compares text with the golden file; a mismatch prints `diff -u` and fails the test.
inline void expectGolden(const std::string &text, const std::filesystem::path &golden,
                         const std::filesystem::path &work) {
  const char *update = std::getenv("ORX_UPDATE_GOLDEN");
  if (update && std::string(update) == "1") {
    std::ofstream(golden, std::ios::binary) << text;
    return;
  }
  if (text == slurp(golden))
    return;
  std::ofstream(work / "actual.txt", std::ios::binary) << text;
  std::system(("diff -u " + shellQuoted(golden.string()) + " " +
               shellQuoted((work / "actual.txt").string()))
                  .c_str());
  ADD_FAILURE() << "streams differ from " << golden;
}

// The corpus of FOLDER: the names of its NAME.pli sources, sorted.
inline std::vector<std::string> goldenCases(const std::filesystem::path &folder) {
  std::vector<std::string> out;
  for (const auto &entry : std::filesystem::directory_iterator(folder))
    if (entry.path().extension() == ".pli")
      out.push_back(entry.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

// The ppdrive command line of NAME.pli of FOLDER with PPDRIVE_ARGS (the plug-in, entry and
// profile), its members (NAME.members), option string (NAME.options) and further ppdrive words
// (NAME.args); no stream files. The messages are kept as numbers and inserts, without the
// catalog's texts: they pin what the preprocessor issued.
inline std::string goldenCaseCommand(const std::filesystem::path &folder, const std::string &name,
                                     const std::string &ppdrive_args) {
  namespace fs = std::filesystem;
  std::string command = std::string(std::getenv("ORX_BIN_DIR")) + "/ppdrive " + ppdrive_args +
                        " --catalog '' --source " +
                        shellQuoted((folder / (name + ".pli")).string());
  if (fs::exists(folder / (name + ".members")))
    command += " --members " + shellQuoted((folder / (name + ".members")).string());
  if (fs::exists(folder / (name + ".options"))) {
    std::string options = slurp(folder / (name + ".options"));
    options.erase(options.find_last_not_of("\n") + 1);
    command += " --options " + shellQuoted(options);
  }
  if (fs::exists(folder / (name + ".args"))) {
    std::string args = slurp(folder / (name + ".args"));
    args.erase(args.find_last_not_of("\n") + 1);
    command += " " + args; // written as shell words
  }
  return command;
}

// The return code ppdrive printed for a run ("return code N, ..."): its exit status when the
// run had no finding and no error of its own; -1 when none was printed.
inline int printedReturnCode(const std::string &run) {
  const std::string head = "return code ";
  const size_t at = run.rfind(head);
  if (at == std::string::npos)
    return -1;
  return std::atoi(run.c_str() + at + head.size());
}

// Runs PPDRIVE_ARGS (the plug-in, entry and profile) on NAME.pli of FOLDER with its members
// (NAME.members), its option string (NAME.options) and further ppdrive words (NAME.args); the
// return code, streams and call log must equal NAME.txt.
inline void expectGoldenCase(const std::filesystem::path &folder, const std::string &name,
                             const std::string &ppdrive_args) {
  namespace fs = std::filesystem;
  const fs::path work = fs::temp_directory_path() /
                        ("golden_" + folder.parent_path().parent_path().filename().string() + "_" +
                         name + "_" + std::to_string(::getpid()));
  fs::create_directories(work);
  std::string command = goldenCaseCommand(folder, name, ppdrive_args);
  for (const char *stream : {"output", "listing", "messages", "log"})
    command += std::string(" --") + stream + " " + shellQuoted((work / stream).string());
  command += " > " + shellQuoted((work / "stdout").string()) + " 2>&1";
  const int status = std::system(command.c_str());
  const std::string run = slurp(work / "stdout");
  const std::string text = "== run\n" + run + "== output\n" + slurp(work / "output") +
                           "== listing\n" + slurp(work / "listing") + "== messages\n" +
                           slurp(work / "messages") + "== calls\n" + slurp(work / "log");
  EXPECT_EQ(run.find("finding:"), std::string::npos) << run;
  EXPECT_EQ(WEXITSTATUS(status), printedReturnCode(run)) << run;
  expectGolden(text, folder / (name + ".txt"), work);
  fs::remove_all(work);
}

} // namespace pp::test
