// Runs GnuCOBOL programs for the oracle tests: writes the source into a fresh
// folder, compiles it with "cobc -x" and answers the program's output.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace cobtest {

inline std::string run_command(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == nullptr)
    return out;
  char buffer[4096];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Compiles SOURCE as NAME.cob and runs it; the output, or "" when cobc fails.
inline std::string run_cobol(const std::string &name, const std::string &source) {
  std::random_device seed;
  const std::filesystem::path dir = std::filesystem::path(::testing::TempDir()) /
                                    ("cobeval-" + name + "-" + std::to_string(seed()));
  std::filesystem::create_directories(dir);
  {
    std::ofstream out(dir / (name + ".cob"));
    out << source;
  }
  const std::string d = dir.string();
  const std::string log = run_command("cd '" + d + "' && cobc -x -o " + name + " " + name +
                                      ".cob 2>&1 && ./" + name + " > " + name + ".out && echo ok");
  std::string output;
  if (log.find("ok") != std::string::npos) {
    std::ifstream in(dir / (name + ".out"), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    output = s.str();
  } else {
    ADD_FAILURE() << "cobc: " << log;
  }
  std::filesystem::remove_all(dir);
  return output;
}

// The program frame: free format, the working storage and the statements.
inline std::string program(const std::string &name, const std::string &storage,
                           const std::string &statements) {
  return "       >>SOURCE FORMAT FREE\nIDENTIFICATION DIVISION.\nPROGRAM-ID. " + name +
         ".\nDATA DIVISION.\nWORKING-STORAGE SECTION.\n01 K PIC 9(4).\n01 N PIC 9(4).\n01 O "
         "PIC 999.\n" +
         storage + "PROCEDURE DIVISION.\n" + statements + "STOP RUN.\n";
}

// Statements that print the bytes of GROUP as decimal numbers, blank-separated.
inline std::string print_bytes(const std::string &group) {
  return "MOVE FUNCTION LENGTH(" + group + ") TO N\nPERFORM VARYING K FROM 1 BY 1 UNTIL K > N\n" +
         "COMPUTE O = FUNCTION ORD(" + group + "(K:1)) - 1\nDISPLAY O \" \" WITH NO ADVANCING\n" +
         "END-PERFORM\n";
}

inline std::vector<unsigned char> parse_bytes(std::istringstream &line) {
  std::vector<unsigned char> bytes;
  std::string word;
  while (line >> word && word.size() == 3 &&
         word.find_first_not_of("0123456789") == std::string::npos)
    bytes.push_back(static_cast<unsigned char>(std::stoi(word)));
  return bytes;
}

} // namespace cobtest
