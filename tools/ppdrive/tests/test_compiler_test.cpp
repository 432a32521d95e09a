// Scripted answers, profiles and the storage ledger of the test compiler.
#include "pp_test_compiler.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>

namespace {

using pp::test::PpTestCompiler;
using pp::test::Profile;
using pp::test::Service;

// Drives the test compiler the way a plug-in would, through its control block, and checks what it
// answers and records. Caller wraps one compiler, builds the request blocks and keeps the latest
// return code and reason for the tests to look at. A test first sets up sources, scripted answers,
// a severity override or a profile, then makes its calls, and last compares the recorded outputs,
// messages, findings or storage ledger. The table-driven tests build a new compiler for each case,
// because findings pile up in the compiler they belong to.
struct Caller {
  PpTestCompiler &compiler;
  // Starts at -1, which no test here expects as an answer, so a call that sets nothing cannot pass
  // for a success.
  int32_t rc = -1;
  int32_t reason = -1;

  int32_t call(PP_SERVICE service, void *request) {
    pp::callService(compiler.control(), service, request, rc, reason);
    return rc;
  }
  // Resets the caller's block before the call, so an expectation cannot be met by data left from
  // an earlier read.
  int32_t read(PP_INPUT_REQUEST &input) {
    input = PP_INPUT_REQUEST{};
    input.length = PP_LEN_INPUT;
    input.function = PP_INPUT_NEXT;
    return call(compiler.control()->svc_input, &input);
  }
  // Opens the member only; its records come from later calls of read. The length comes from
  // strlen, so a name with a NUL inside needs a block filled by hand.
  int32_t include(const char *name) {
    PP_INPUT_REQUEST input{};
    input.length = PP_LEN_INPUT;
    input.function = PP_INPUT_INCLUDE;
    input.member_name = name;
    input.significant_length = static_cast<int16_t>(std::strlen(name));
    return call(compiler.control()->svc_input, &input);
  }
  int32_t output(const char *text) {
    PP_OUTPUT_REQUEST out{};
    out.length = PP_LEN_OUTPUT;
    out.text = text;
    out.text_length = static_cast<int16_t>(std::strlen(text));
    return call(compiler.control()->svc_output, &out);
  }
  int32_t print(const char *text) {
    PP_PRINT_REQUEST print{};
    print.length = PP_LEN_PRINT;
    print.function = PP_PRINT_LINE;
    print.text = text;
    print.text_length = static_cast<int16_t>(std::strlen(text));
    return call(compiler.control()->svc_print, &print);
  }
  int32_t message(int32_t number) {
    PP_MESSAGE_REQUEST message{};
    message.length = PP_LEN_MESSAGE;
    message.number = number;
    return call(compiler.control()->svc_message, &message);
  }
  // Presets the effective severity to the proposed one. Getting the proposed value back therefore
  // means either no override or a block the service left untouched, and only the return code tells
  // the two apart.
  int32_t severity(int32_t number, int16_t proposed, int16_t &effective) {
    PP_SEVERITY_REQUEST request{};
    request.length = PP_LEN_SEVERITY;
    std::memcpy(request.prefix, "ORX", 3);
    request.number = number;
    request.proposed = request.effective = proposed;
    call(compiler.control()->svc_severity, &request);
    effective = request.effective;
    return rc;
  }
  int32_t loadmsg() {
    PP_LOADMSG_REQUEST request{PP_LEN_LOADMSG, {'O', 'R', 'X', 'M', 'F'}};
    return call(compiler.control()->svc_loadmsg, &request);
  }
  // A member and not a local, so a test can still see the storage block after the call.
  PP_STORAGE_REQUEST storage{PP_LEN_STORAGE, nullptr, 0};
  // The address starts as null, so a refused request gives null unless the service writes the
  // field. The return code stays in rc.
  void *get(int32_t size) {
    storage = {PP_LEN_STORAGE, nullptr, size};
    call(compiler.control()->svc_getstorage, &storage);
    return storage.address;
  }
  // The length parameter is that of the request block, not of the storage. The profile cases pass
  // 0 to act as a caller that does not fill it in.
  int32_t free(void *address, int32_t size, int32_t length = PP_LEN_STORAGE) {
    storage = {length, address, size};
    return call(compiler.control()->svc_freestorage, &storage);
  }
  int32_t term(int32_t w0 = 0, int32_t w1 = 0x40200000) {
    PP_TERM_REQUEST request{w0, w1};
    return call(compiler.control()->svc_term, &request);
  }
};

TEST(ScriptedAnswers, IncludeAnswersAsScriptedAndOpensNothing) {
  for (int32_t answer : {12, 13, 16}) {
    PpTestCompiler compiler;
    compiler.setSource({"A", "B"});
    compiler.addMember("LIB(MEM)", {"M1"});
    // The member exists, so a nonzero answer can come only from the script.
    compiler.script(Service::Input, 1, answer);
    Caller c{compiler};
    EXPECT_EQ(c.include("LIB(MEM)"), answer);
    PP_INPUT_REQUEST input;
    ASSERT_EQ(c.read(input), 0);
    // File 0 and text "A" show that the main source is still being read: had the member been
    // opened, "M1" would have come first.
    EXPECT_EQ(input.file, 0);
    EXPECT_EQ(std::string(input.text, input.text_length), "A");
  }
}

TEST(ScriptedAnswers, RefusalsLeaveStreamsUnchanged) {
  PpTestCompiler compiler;
  // The arguments are the service, which of its calls to answer, the return code and the reason.
  // Calls are counted from 1 for each service apart, so the third output is refused whatever else
  // was called before it.
  compiler.script(Service::Output, 3, 8, 2);
  compiler.script(Service::Print, 1, 12);
  compiler.script(Service::Message, 1, 8);
  compiler.script(Service::Message, 2, 12);
  compiler.script(Service::Loadmsg, 1, 16, 5);
  Caller c{compiler};
  EXPECT_EQ(c.output("R1"), 0);
  EXPECT_EQ(c.output("R2"), 0);
  EXPECT_EQ(c.output("R3"), 8);
  EXPECT_EQ(c.reason, 2);
  EXPECT_EQ(c.output("R4"), 0);
  ASSERT_EQ(compiler.outputs().size(), 3u);
  // The refused R3 leaves no gap: R1, R2 and R4 are kept, so index 2 holds R4.
  EXPECT_EQ(compiler.outputs()[2].text, "R4");
  EXPECT_EQ(c.print("LINE"), 12);
  EXPECT_TRUE(compiler.listing().empty());
  EXPECT_EQ(c.message(8003), 8);
  EXPECT_EQ(c.message(8004), 12);
  EXPECT_EQ(c.message(8005), 0);
  ASSERT_EQ(compiler.messages().size(), 1u);
  EXPECT_EQ(compiler.messages()[0].number, 8005);
  EXPECT_EQ(c.loadmsg(), 16);
  EXPECT_EQ(c.reason, 5);
  // A refusal that was scripted is not held against the caller.
  EXPECT_TRUE(compiler.findings().empty());
}

TEST(ScriptedAnswers, SeverityOverrideAndSuppression) {
  PpTestCompiler compiler;
  compiler.overrideSeverity(8658, 4);
  // Counts severity calls whatever their message number: the call for 8659 is the second, so the
  // later one for 8658 is the third.
  compiler.script(Service::Severity, 3, 4);
  Caller c{compiler};
  int16_t effective = -1;
  EXPECT_EQ(c.severity(8658, 8, effective), 0);
  EXPECT_EQ(effective, 4);
  EXPECT_EQ(c.severity(8659, 8, effective), 0);
  EXPECT_EQ(effective, 8);
  // This number has an override to 4, yet 8 comes back: the scripted suppression wins over the
  // override.
  EXPECT_EQ(c.severity(8658, 8, effective), 4);
  EXPECT_EQ(effective, 8); // suppressed: the block is left alone
}

// One act under one profile. The finding flag says only whether at least one finding is expected;
// its wording is not compared.
struct ProfileCase {
  const char *name;
  Profile profile;
  std::function<void(Caller &)> act;
  bool finding;
};

// Many acts appear under two profiles with opposite results, so a case shows that the profile
// decides and not the call itself.
TEST(Profiles, NameWhatEachPreprocessorDoes) {
  const ProfileCase cases[] = {
      {"nmacro free without length", Profile::Nmacro, [](Caller &c) { c.free(c.get(16), 16, 0); },
       false},
      {"macro free without length", Profile::Macro, [](Caller &c) { c.free(c.get(16), 16, 0); },
       true},
      {"quil free without size", Profile::Quil, [](Caller &c) { c.free(c.get(16), 0); }, false},
      {"macro free without size", Profile::Macro, [](Caller &c) { c.free(c.get(16), 0); }, true},
      {"quil severity", Profile::Quil,
       [](Caller &c) {
         // Needs no starting value, because Caller::severity assigns it whatever the answer is.
         int16_t e;
         c.severity(8000, 0, e);
       },
       true},
      {"macro severity", Profile::Macro,
       [](Caller &c) {
         int16_t e;
         c.severity(8000, 0, e);
       },
       false},
      {"strict output length 20", Profile::Strict,
       [](Caller &c) {
         PP_OUTPUT_REQUEST out{};
         // Filled by hand because Caller::output sends PP_LEN_OUTPUT, and the case is about
         // another length.
         out.length = 20;
         c.call(c.compiler.control()->svc_output, &out);
       },
       true},
      {"macro output length 20", Profile::Macro,
       [](Caller &c) {
         PP_OUTPUT_REQUEST out{};
         out.length = 20;
         c.call(c.compiler.control()->svc_output, &out);
       },
       false},
      {"strict second term", Profile::Strict,
       [](Caller &c) {
         // A single term passes in the next case, so the finding here comes from the second one.
         c.term();
         c.term();
       },
       true},
      {"strict one term", Profile::Strict, [](Caller &c) { c.term(); }, false},
      {"strict term words", Profile::Strict, [](Caller &c) { c.term(0, 0); }, true},
      {"strict insert from 2", Profile::Strict,
       [](Caller &c) {
         // The fields are insert number, type, address and length, with the integer 5 carried in
         // the length. The number is what is wrong here: the first insert of a message must be 1.
         PP_REPORT_REQUEST r{2, PP_INSERT_INTEGER, nullptr, 5};
         c.call(c.compiler.control()->svc_report, &r);
       },
       true},
      {"strict insert type 3", Profile::Strict,
       [](Caller &c) {
         PP_REPORT_REQUEST r{1, 3, nullptr, 5};
         c.call(c.compiler.control()->svc_report, &r);
       },
       true},
      {"strict inserts 1,2 then message, then 1", Profile::Strict,
       [](Caller &c) {
         PP_REPORT_REQUEST r{1, PP_INSERT_INTEGER, nullptr, 5};
         c.call(c.compiler.control()->svc_report, &r);
         r.insert_number = 2;
         c.call(c.compiler.control()->svc_report, &r);
         // The message uses up inserts 1 and 2, so starting again at 1 is right and strict finds
         // nothing.
         c.message(8000);
         r.insert_number = 1;
         c.call(c.compiler.control()->svc_report, &r);
       },
       false},
      {"nmacro loadmsg", Profile::Nmacro, [](Caller &c) { c.loadmsg(); }, true},
      {"nmacro term", Profile::Nmacro, [](Caller &c) { c.term(); }, true},
      {"macro loadmsg and term", Profile::Macro,
       [](Caller &c) {
         c.loadmsg();
         c.term();
       },
       false},
  };
  for (const auto &pc : cases) {
    PpTestCompiler compiler;
    // The profile must be set before the act, since the calls are judged while they are made.
    compiler.setProfile(pc.profile);
    Caller c{compiler};
    pc.act(c);
    // The first finding is printed on a mismatch, which helps when a case that should be quiet is
    // not.
    EXPECT_EQ(!compiler.findings().empty(), pc.finding)
        << pc.name << ": " << (compiler.findings().empty() ? "" : compiler.findings()[0]);
  }
}

// The findings a case must give, word for word and complete, in any order.
struct LedgerCase {
  const char *name;
  std::function<void(Caller &)> act;
  std::vector<std::string> findings;
};

TEST(Ledger, MisuseGivesExactFinding) {
  // A real address that no get returned, so the ledger has no block for it.
  int local = 0;
  const LedgerCase cases[] = {
      {"never handed out",
       [&](Caller &c) { c.free(&local, 4); },
       {"FREE: address never handed out"}},
      {"double free",
       [](Caller &c) {
         void *a = c.get(32);
         // Blocks are numbered in the order they were got, so this is #2. It is not freed, which
         // adds the HELD line to the two findings from the frees below.
         c.get(8);
         c.free(a, 32);
         c.free(a, 32);
         c.free(nullptr, 0);
       },
       {"FREE: double free of block #1", "FREE: address never handed out",
        "HELD: block #2 of size 8"}},
      {"wrong size",
       [](Caller &c) { c.free(c.get(40), 44); },
       {"FREE: block #1 got with size 40, freed with size 44"}},
      {"held at end",
       [](Caller &c) {
         c.get(10);
         // This block is #2 and is returned at once. Its number is not used again, so the next get
         // becomes #3.
         c.free(c.get(20), 20);
         c.get(30);
       },
       {"HELD: block #1 of size 10", "HELD: block #3 of size 30"}},
      {"clean", [](Caller &c) { c.free(c.get(10), 10); }, {}},
  };
  for (const auto &lc : cases) {
    PpTestCompiler compiler;
    Caller c{compiler};
    lc.act(c);
    // The HELD lines tell what is left at the end of a run, so the run is finished before the
    // findings are read.
    compiler.finishRun();
    auto found = compiler.findings();
    // Both lists are sorted, so a case need not know the order in which findings are recorded.
    // Duplicates still count.
    std::sort(found.begin(), found.end());
    auto want = lc.findings;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(found, want) << lc.name;
  }
}

TEST(Ledger, ScriptedGetFailuresAndFreshFill) {
  PpTestCompiler compiler;
  // The second and third gets fail with different codes, while the first and fourth go through.
  compiler.script(Service::Get, 2, 4);
  compiler.script(Service::Get, 3, 8, 3);
  Caller c{compiler};
  auto *a = static_cast<unsigned char *>(c.get(16));
  ASSERT_NE(a, nullptr);
  // A new block is filled with 0xA5 and not zeros, so code that relies on cleared storage shows
  // itself.
  for (int i = 0; i < 16; ++i)
    EXPECT_EQ(a[i], 0xA5);
  c.storage.address = nullptr;
  EXPECT_EQ(c.get(16), nullptr);
  EXPECT_EQ(c.rc, 4);
  EXPECT_EQ(c.get(16), nullptr);
  EXPECT_EQ(c.rc, 8);
  EXPECT_EQ(c.reason, 3);
  EXPECT_NE(c.get(16), nullptr);
  // Nothing is freed, and the two failed gets leave no entry, so both counts are 2.
  EXPECT_EQ(compiler.blocksHeld(), 2u);
  EXPECT_EQ(compiler.ledger().size(), 2u);
}

TEST(Input, MembersEndWithThreeAndInputWithFour) {
  PpTestCompiler compiler;
  compiler.setSource({"S1", "S2"});
  compiler.addMember("M", {"A"});
  Caller c{compiler};
  PP_INPUT_REQUEST in;
  ASSERT_EQ(c.read(in), 0);
  ASSERT_EQ(c.include("M"), 0);
  ASSERT_EQ(c.read(in), 0);
  EXPECT_EQ(in.file, 1);
  EXPECT_EQ(in.line, 1);
  EXPECT_EQ(c.read(in), 3);
  ASSERT_EQ(c.read(in), 0);
  EXPECT_EQ(in.file, 0);
  EXPECT_EQ(in.line, 2);
  EXPECT_EQ(c.read(in), 4);
  // The end of the input is a lasting state: reading again gives the same answer.
  EXPECT_EQ(c.read(in), 4);
  EXPECT_EQ(c.include("NOSUCH"), 12);
}

// A record length travels in 16-bit fields: longer records are refused whole, never cut.
TEST(Input, RecordsLongerThanARecordHoldsAreRefused) {
  // 32767 is the largest signed 16-bit value. Cut to 16 bits, 32768 would turn negative and 65537
  // would become 1, which looks like a valid length, so each must be caught before it is narrowed.
  struct Case {
    size_t length;
    bool passes;
  } cases[] = {{32767, true}, {32768, false}, {65537, false}, {100000, false}};
  for (const Case &k : cases) {
    const std::string text(k.length, 'X');
    PpTestCompiler compiler;
    compiler.setSource({"S1", text, "S3"});
    compiler.addMember("M", {"A", text});
    Caller c{compiler};
    PP_INPUT_REQUEST in;
    if (k.passes) {
      ASSERT_EQ(c.read(in), 0);
      ASSERT_EQ(c.read(in), 0);
      EXPECT_EQ(in.text_length, 32767);
      EXPECT_EQ(std::string(in.text, static_cast<size_t>(in.text_length)), text);
      EXPECT_EQ(c.include("M"), 0);
      EXPECT_TRUE(compiler.findings().empty());
      continue;
    }
    EXPECT_EQ(c.read(in), 4) << k.length; // nothing of the source is passed
    // 16 and not 12: the member was found but cannot be passed.
    EXPECT_EQ(c.include("M"), 16) << k.length;
    EXPECT_EQ(c.read(in), 4) << k.length;
    const std::string size = std::to_string(k.length);
    // The source was read twice but is reported once. The lists are compared as they stand, so the
    // source's finding must come before the member's.
    EXPECT_EQ(compiler.findings(),
              (std::vector<std::string>{"INPUT: main.pli line 2 has " + size +
                                            " characters, more than a record holds (32767)",
                                        "INPUT: member M line 2 has " + size +
                                            " characters, more than a record holds (32767)"}));
  }
}

// A name the file system refuses is a member that is not there.
TEST(Input, OverlongMemberNamesAreNotFound) {
  // The process number keeps runs at the same time out of each other's folders.
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("ppdrive_names_" + std::to_string(getpid()));
  std::filesystem::create_directories(folder);
  // The temporary stream closes at the end of this statement, so the file is complete before the
  // compiler looks for it.
  std::ofstream(folder / "SHORT") << "A\n";
  PpTestCompiler compiler;
  compiler.setMemberFolder(folder);
  Caller c{compiler};
  // Shows that the folder is searched, so the 12s below are due to the names.
  EXPECT_EQ(c.include("SHORT"), 0);
  // Linux file systems commonly allow 255 bytes in a name and 4096 in a path, so the lengths lie
  // at and beyond both limits. The name of 255 is legal and simply absent.
  for (size_t length : {255, 256, 300, 4096, 5000}) {
    const std::string name(length, 'M');
    EXPECT_EQ(c.include(name.c_str()), 12) << length;
    // The same overlong name as the library part of a LIB(MEM) style name.
    const std::string library = name + "(X)";
    EXPECT_EQ(c.include(library.c_str()), 12) << length;
  }
  // A NUL inside the name's length would end the path early and open another member.
  PP_INPUT_REQUEST withNul{};
  withNul.length = PP_LEN_INPUT;
  withNul.function = PP_INPUT_INCLUDE;
  withNul.member_name = "SHORT\0X";
  // Counts five letters, the NUL and the X. A strlen would give 5 and ask for the existing member
  // SHORT.
  withNul.significant_length = 7;
  EXPECT_EQ(c.call(compiler.control()->svc_input, &withNul), 12);
  std::filesystem::remove_all(folder);
}

} // namespace
