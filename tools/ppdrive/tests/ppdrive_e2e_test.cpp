// ppdrive loads the test plug-in with dlopen and runs it through every service
// call.
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string env(const char *name) {
  const char *value = std::getenv(name);
  return value ? value : "";
}

std::string slurp(const fs::path &path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::vector<std::string> lines(const fs::path &path) {
  std::vector<std::string> out;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);)
    out.push_back(line);
  return out;
}

std::string hex2(unsigned value) {
  char text[3];
  std::snprintf(text, sizeof text, "%02X", value & 0xFF);
  return text;
}

// What the run of kScript must leave, built from the script and the data files by the
// services' contract: the call log (each call with its answer), the output records, the listing
// and the messages.
struct Expected {
  std::string log, output, listing, messages;

  void call(const std::string &text, int rc = 0) {
    log += text + " rc=" + std::to_string(rc) + " reason=0\n";
  }
  // INPUT fn=1 answers the next record of the file open last.
  void read(int file, size_t line, const std::string &text) {
    call("INPUT fn=1 -> file=" + std::to_string(file) + " line=" + std::to_string(line) + " '" +
         text + "'");
  }
  void write(const std::string &text, unsigned flags, int file, size_t line) {
    call("OUTPUT len=" + std::to_string(text.size()) + " flags=" + hex2(flags) +
         " file=" + std::to_string(file) + " line=" + std::to_string(line));
    output += "(" + std::to_string(file) + "," + std::to_string(line) + ") " + hex2(flags) + " |" +
              text + "|\n";
  }
  void print(int function, const std::string &shown) {
    call("PRINT fn=" + std::to_string(function) + " flags=00 stmt=1 file=0 line=0 '" + shown + "'");
    listing += shown + "\n";
  }
};

Expected expectedRun(const fs::path &data) {
  const std::vector<std::string> source = lines(data / "main.pli");
  const std::vector<std::string> member = lines(data / "members" / "LIB" / "MEM");
  Expected e;
  e.call("LOADMSG 'ORXMF'");
  // READ: the source's first record (file 0).
  e.read(0, 1, source[0]);
  // INCLUDE opens the member as file 1; COPY 80 copies what is left, the member first; the end
  // of the member answers 3 and the reading goes on in the source, whose end answers 4.
  e.call("INPUT fn=2 member='LIB(MEM)' -> file=1");
  for (size_t i = 0; i < member.size(); ++i) {
    e.read(1, i + 1, member[i]);
    e.write(member[i], 0x80, 1, i + 1);
  }
  e.call("INPUT fn=1 -> end of member", 3);
  for (size_t i = 1; i < source.size(); ++i) {
    e.read(0, i + 1, source[i]);
    e.write(source[i], 0x80, 0, i + 1);
  }
  e.call("INPUT fn=1 -> end of input", 4);
  e.write("an added record", 0x00, 0, 3);
  e.print(1, "a listing line");
  e.print(2, "<page> title='Page Title' heading='HEADING'");
  e.print(3, "<skip 2>");
  e.print(4, std::string(19, ' ') + "from column twenty"); // column 20
  e.call("REPORT n=1 type=1 'text insert'");
  e.call("REPORT n=2 type=2 'NAME'");
  e.call("REPORT n=3 type=5 '42'");
  e.call("MESSAGE number=8003 severity=2 stmt=7 flags=80 file=0 line=7 heading='(none)'");
  e.messages = "ORX8003 severity=2 stmt=7 (0,7) 1='text insert' 2='NAME' 3='42'\n";
  e.call("SEVERITY ORX 8658 proposed=8 -> effective=8");
  // Blocks are numbered in the order they were got and freed last first.
  e.call("GET size=100 -> #1");
  e.call("GET size=24 -> #2");
  e.call("FREE size=24 #2");
  e.call("FREE size=100 #1");
  e.call("TERM 00000000 40200000");
  e.log += "RETURN rc=8 reason=4\n";
  return e;
}

int run(const std::string &command) {
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

fs::path tempDir(const char *name) {
  fs::path dir = fs::path(env("ORX_TEST_TMPDIR").empty() ? "/tmp" : env("ORX_TEST_TMPDIR")) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

const char *kScript = "LOADMSG ORXMF; READ; INCLUDE LIB(MEM); COPY 80; "
                      "OUTPUT 00 0 3 an added record; PRINT1 a listing line; PAGE Page Title; "
                      "SKIP 2; PRINT4 from column twenty; REPORT1 text insert; REPORT2 NAME; "
                      "REPORT5 42; MESSAGE 8003 2 7; SEVERITY 8658 8; GET 100; GET 24; FREE; "
                      "FREE; TERM; RC 8 4";

TEST(PpdriveEndToEnd, EveryServiceCallAsTheScriptAndTheDataGiveIt) {
  const fs::path out = tempDir("e2e");
  const std::string data = env("PPDRIVE_DATA");
  const std::string command =
      "cd '" + data + "' && '" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
      "' --entry PPTEST --profile strict --catalog '' --options '" + kScript +
      "' --source main.pli --members members --log '" + (out / "calls.log").string() +
      "' --output '" + (out / "output.txt").string() + "' --listing '" +
      (out / "listing.txt").string() + "' --messages '" + (out / "messages.txt").string() +
      "' > '" + (out / "stdout.txt").string() + "'";
  // The script ends with return code 8: the exit status.
  ASSERT_EQ(run(command), 8) << slurp(out / "stdout.txt");
  const Expected expected = expectedRun(data);
  EXPECT_EQ(slurp(out / "calls.log"), expected.log);
  EXPECT_EQ(slurp(out / "output.txt"), expected.output);
  EXPECT_EQ(slurp(out / "listing.txt"), expected.listing);
  EXPECT_EQ(slurp(out / "messages.txt"), expected.messages);
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 8, reason code 4\n");
}

TEST(PpdriveEndToEnd, HeldBlockIsAFindingAndFailsTheRun) {
  const fs::path out = tempDir("held");
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'GET 64' > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 1);
  EXPECT_EQ(slurp(out / "stdout.txt"),
            "return code 0, reason code 0\nfinding: HELD: block #1 of size 64\n");
}

// Lines of 32,768 characters aborted the run and one of 65,537 was cut to one character.
TEST(PpdriveEndToEnd, OverlongSourceLineIsRefusedWithItsLineNumber) {
  for (size_t length : {32768, 65537}) {
    const fs::path out = tempDir("overlong");
    std::ofstream(out / "main.pli") << "first\n" << std::string(length, 'A') << "\nlast\n";
    const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                                "' --entry PPTEST --options 'COPY 00' " + "--source '" +
                                (out / "main.pli").string() + "' --output '" +
                                (out / "output.txt").string() + "' > '" +
                                (out / "stdout.txt").string() + "'";
    EXPECT_EQ(run(command), 1) << length;
    EXPECT_EQ(slurp(out / "stdout.txt"),
              "return code 0, reason code 0\nfinding: INPUT: main.pli line 2 has " +
                  std::to_string(length) + " characters, more than a record holds (32767)\n");
    EXPECT_EQ(slurp(out / "output.txt"), ""); // nothing passed half
  }
}

// The option block and the findings name the source as --source-name says.
TEST(PpdriveEndToEnd, SourceNameSwitchNamesTheSource) {
  const fs::path out = tempDir("source_name");
  std::ofstream(out / "input.txt") << "first\n" << std::string(40000, 'A') << "\n";
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'COPY 00' --source '" +
                              (out / "input.txt").string() + "' --source-name PAYROLL.PLI > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 1);
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 0, reason code 0\nfinding: INPUT: PAYROLL.PLI "
                                       "line 2 has 40000 characters, more than a record holds "
                                       "(32767)\n");
  pp::test::PpTestCompiler compiler;
  compiler.setSourceName("PAYROLL.PLI");
  EXPECT_EQ(std::string(compiler.options().source_name, compiler.options().source_name_length),
            "PAYROLL.PLI");
}

// A member name of 256 characters aborted with "File name too long".
TEST(PpdriveEndToEnd, OverlongMemberNameIsNotFound) {
  const fs::path out = tempDir("longname");
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'INCLUDE " + std::string(256, 'M') +
                              "' --members '" + out.string() + "' --log '" +
                              (out / "calls.log").string() + "' > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 0);
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 0, reason code 0\n");
  EXPECT_EQ(slurp(out / "calls.log"), "INPUT fn=2 member='" + std::string(256, 'M') +
                                          "' not found rc=12 reason=0\nRETURN rc=0 reason=0\n");
}

// --output-limit stops a run whose output passes it, with status 3 and the reason; a run
// under it ends as before.
TEST(PpdriveEndToEnd, OutputLimitStopsTheRunOncePassed) {
  for (const int limit : {450, 10000}) {
    const fs::path out = tempDir("output_limit");
    {
      std::ofstream source(out / "main.pli");
      for (int i = 0; i < 10; ++i)
        source << std::string(100, static_cast<char>('A' + i)) << "\n";
    }
    const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                                "' --entry PPTEST --options 'COPY 00' --source '" +
                                (out / "main.pli").string() + "' --output-limit " +
                                std::to_string(limit) + " > '" + (out / "stdout.txt").string() +
                                "' 2> '" + (out / "stderr.txt").string() + "'";
    if (limit < 1000) {
      EXPECT_EQ(run(command), 3);
      EXPECT_EQ(slurp(out / "stderr.txt"),
                "ppdrive: the output passed 450 bytes; the run is stopped\n");
    } else {
      EXPECT_EQ(run(command), 0);
      EXPECT_EQ(slurp(out / "stdout.txt"), "return code 0, reason code 0\n");
    }
  }
  EXPECT_EQ(run("'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                "' --entry PPTEST --output-limit 0 2>/dev/null"),
            2);
}

// --issued names each message as the preprocessor names it (by its severity request and its
// message request), written at once: a run that never ends normally (here stopped by the
// output limit) has named them all the same.
TEST(PpdriveEndToEnd, IssuedNamesEachMessageAtOnce) {
  const fs::path out = tempDir("issued");
  {
    std::ofstream source(out / "main.pli");
    for (int i = 0; i < 10; ++i)
      source << std::string(100, static_cast<char>('A' + i)) << "\n";
  }
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'SEVERITY 8658 8; MESSAGE 8003 2 7; "
                              "COPY 00' --source '" +
                              (out / "main.pli").string() + "' --output-limit 450 --issued '" +
                              (out / "issued.txt").string() + "' 2>/dev/null >/dev/null";
  EXPECT_EQ(run(command), 3);
  EXPECT_EQ(slurp(out / "issued.txt"), "8658\n8003\n");
  EXPECT_EQ(run("'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                "' --entry PPTEST --issued '" + (out / "none" / "issued.txt").string() +
                "' 2>/dev/null >/dev/null"),
            2);
}

// A length word past the option text reads blanks after it (it read past the string); one
// past 65535 is refused.
TEST(PpdriveEndToEnd, OptionLengthPastTheTextReadsBlanks) {
  const fs::path out = tempDir("option_length");
  std::ofstream(out / "main.pli") << "first\n";
  const std::string command = "'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                              "' --entry PPTEST --options 'COPY 00' --option-length 4000 " +
                              "--source '" + (out / "main.pli").string() + "' --output '" +
                              (out / "output.txt").string() + "' > '" +
                              (out / "stdout.txt").string() + "'";
  EXPECT_EQ(run(command), 0);
  EXPECT_EQ(slurp(out / "stdout.txt"), "return code 0, reason code 0\n");
  EXPECT_NE(slurp(out / "output.txt").find("first"), std::string::npos);
  for (const char *length : {"65536", "99999999999999999999999"})
    EXPECT_EQ(run("'" + env("ORX_BIN_DIR") + "/ppdrive' --lib '" + env("PPTEST_LIB") +
                  "' --entry PPTEST --option-length " + length + " 2>/dev/null"),
              2)
        << length;
}

TEST(PpdriveEndToEnd, MissingEntryAndBadArgumentsFail) {
  const std::string bin = env("ORX_BIN_DIR") + "/ppdrive";
  EXPECT_EQ(run("'" + bin + "' --lib '" + env("PPTEST_LIB") + "' --entry NOSUCH 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --lib /nonexistent/x.so --entry PPTEST 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --entry PPTEST 2>/dev/null"), 2);
  EXPECT_EQ(run("'" + bin + "' --lib '" + env("PPTEST_LIB") +
                "' --entry PPTEST --profile odd 2>/dev/null"),
            2);
}

} // namespace
