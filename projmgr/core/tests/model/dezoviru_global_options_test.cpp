// DezoViru's preferences and last project in WIN.INI; python3's configparser
// reads what was written.
#include "orlop_fixture.h"
#include "test_files.h"
#include "test_support.h"

#include <dezoviru_global_options.hpp>
#include <oprofile.hpp>

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using orlop_test::RecordingFrontEnd;

std::string globalWindowsDir() {
  char buffer[1024];
  const UINT length = GetWindowsDirectoryA(buffer, sizeof buffer);
  return std::string(buffer, length);
}

// "SECTION|VALUE" for every DezoViru entry of WIN.INI; the preferences as the
// seven words their hex form decodes to.
std::string entries() {
  // Python reads the file independently of the profile functions under test. The script stands in
  // single quotes for the shell, so its own strings use double quotes. Setting optionxform keeps
  // the case of the key, and "<7I" unpacks 28 bytes as little-endian words. The last project is
  // printed ahead of the preferences whatever their order in the file, and a missing section
  // prints nothing.
  const std::string command = "python3 -c 'import configparser,glob,os,struct,sys\n"
                              "names=[n for n in glob.glob(sys.argv[1]+\"/*\") if "
                              "os.path.basename(n).lower()==\"win.ini\"]\n"
                              "c=configparser.ConfigParser(interpolation=None)\n"
                              "c.optionxform=str\n"
                              "c.read(names)\n"
                              "for s in (\"IPH_GLOBAL_MAKELAST\",\"IPH_GLOBAL_MAKEPREF\"):\n"
                              "  if not c.has_section(s): continue\n"
                              "  v=c[s][\"ORX Plexhall\"]\n"
                              "  if s.endswith(\"PREF\"):\n"
                              "    assert v.startswith(\"~~\")\n"
                              "    b=bytes.fromhex(v[2:])\n"
                              "    v=\"%d:%s\"%(len(b),struct.unpack(\"<7I\",b))\n"
                              "  print(s+\"|\"+v)' '" +
                              globalWindowsDir() + "'";
  return commandOutput(command);
}

// A front end whose prompt and display switches a test sets.
class SwitchedFrontEnd : public RecordingFrontEnd {
public:
  // Sets the switches directly in the options, so a row can use IPHOptionNotGiven, which is
  // neither on nor off.
  SwitchedFrontEnd(IPHCommandOption prompt, IPHCommandOption display) {
    options.prompt = prompt;
    options.display = display;
  }
};

struct GlobalOptions : ::testing::Test {
  // WIN.INI is the program's: each test starts without the entries an earlier one wrote.
  void SetUp() override {
    // A null key removes the whole section, so each test starts as if the program had not run
    // before.
    WriteProfileStringA("IPH_GLOBAL_MAKELAST", nullptr, nullptr);
    WriteProfileStringA("IPH_GLOBAL_MAKEPREF", nullptr, nullptr);
  }
  // Also covers a test that ends early, when the record could still point to a front end that was
  // local to the test.
  ~GlobalOptions() override { dezoviruGlobal.frontEnd = nullptr; }
};

TEST_F(GlobalOptions, FirstUseWritesTheDefaultPreferencesOnly) {
  // The constructor itself writes the default preferences when it finds none. The last project is
  // empty and gets no entry.
  IPHGlobalOptions options;
  EXPECT_STREQ(options.lastProject, "");
  const DezoViruPreferences d = options.preferences;
  EXPECT_EQ((std::vector<uint32_t>{d.size, d.listSetting, d.autoSelectFiles, d.showResults,
                                   d.reserved, d.dependOnMakefile, d.noConfirm}),
            (std::vector<uint32_t>{28, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(entries(), "IPH_GLOBAL_MAKEPREF|28:(28, 0, 1, 1, 0, 0, 0)\n");
  // Nothing changed since: nothing written, the entry stays as another program left it.
  OProfile().addOrReplaceElementWithKey("ORX Plexhall", IString("other.pxp"),
                                        "IPH_GLOBAL_MAKELAST");
  // The object read an empty last project and still holds it, so writeAll sees no change and
  // leaves the other program's "other.pxp" alone.
  options.writeAll();
  EXPECT_EQ(entries(),
            "IPH_GLOBAL_MAKELAST|other.pxp\nIPH_GLOBAL_MAKEPREF|28:(28, 0, 1, 1, 0, 0, 0)\n");
}

TEST_F(GlobalOptions, ChangesAreWrittenAndReadBack) {
  {
    IPHGlobalOptions options;
    dezoviruSetName(options.lastProject, "c:\\work\\pay roll.pxp");
    options.preferences.showResults = 0;
    options.preferences.noConfirm = 1;
    options.writeAll();
  }
  // Words four and seven are the ones changed: showResults goes from 1 to 0 and noConfirm from 0
  // to 1.
  EXPECT_EQ(entries(), "IPH_GLOBAL_MAKELAST|c:\\work\\pay roll.pxp\n"
                       "IPH_GLOBAL_MAKEPREF|28:(28, 0, 1, 0, 0, 0, 1)\n");
  // A second object has to get its values from the file, so this shows that the written form can
  // be read back.
  IPHGlobalOptions again;
  EXPECT_STREQ(again.lastProject, "c:\\work\\pay roll.pxp");
  EXPECT_EQ(again.preferences.showResults, 0u);
  EXPECT_EQ(again.preferences.noConfirm, 1u);
  EXPECT_EQ(again.preferences.autoSelectFiles, 1u);
}

TEST_F(GlobalOptions, EachWriteComparesWithWhatWasRead) {
  IPHGlobalOptions options;
  options.preferences.listSetting = 1;
  options.writeAll();
  // Written again although the first write stored the same value.
  OProfile().deleteElementWithApplication("IPH_GLOBAL_MAKEPREF");
  // The comparison is with the values read at construction, not with those last written.
  // listSetting still differs from what was read, so the entry deleted in between comes back.
  options.writeAll();
  EXPECT_EQ(entries(), "IPH_GLOBAL_MAKEPREF|28:(28, 1, 1, 1, 0, 0, 0)\n");
}

TEST_F(GlobalOptions, SilentRunsWriteNothing) {
  // Writing is held back just when prompt and display are both explicitly off. A switch that was
  // not given does not count as off, as the last two rows show.
  const struct {
    IPHCommandOption prompt, display;
    bool written;
  } rows[] = {
      {IPHOptionOff, IPHOptionOff, false},     {IPHOptionOn, IPHOptionOff, true},
      {IPHOptionOff, IPHOptionOn, true},       {IPHOptionNotGiven, IPHOptionOff, true},
      {IPHOptionOff, IPHOptionNotGiven, true},
  };
  int row = 0;
  for (const auto &r : rows) {
    SwitchedFrontEnd frontEnd(r.prompt, r.display);
    // The options find the switches through the global record, so the front end is entered before
    // they are constructed and taken out before it goes out of scope.
    dezoviruGlobal.frontEnd = &frontEnd;
    IPHGlobalOptions options;
    // Each row has its own name, p0.pxp to p4.pxp; otherwise an entry from an earlier row could
    // pass for one of this row.
    const std::string name = "p" + std::to_string(row++) + ".pxp";
    dezoviruSetName(options.lastProject, name.c_str());
    options.writeAll();
    dezoviruGlobal.frontEnd = nullptr;
    const std::string text = entries();
    EXPECT_EQ(text.find("IPH_GLOBAL_MAKELAST|" + name + "\n") != std::string::npos, r.written)
        << text;
  }
}

TEST_F(GlobalOptions, DefaultsAreWrittenEvenForASilentRun) {
  // This front end is silent but is not entered in the record, so its switches have no effect on
  // the write.
  SwitchedFrontEnd frontEnd(IPHOptionOff, IPHOptionOff);
  // While the front end is being constructed, none is entered yet.
  IPHGlobalOptions options;
  EXPECT_EQ(entries(), "IPH_GLOBAL_MAKEPREF|28:(28, 0, 1, 1, 0, 0, 0)\n");
}

TEST_F(GlobalOptions, AnUnusablePreferencesEntryGivesTheDefaultsForBoth) {
  const struct {
    const char *preferences;
  } rows[] = {
      {"~~1C000000"},                                                     // too short
      {"~~1D000000000000000100000001000000000000000000000000000000"},     // size word 29
      {"~~1C0000000000000001000000010000000000000000000000000000000000"}, // 30 bytes
  };
  // A bad preferences entry also makes the last project read as empty, although the file has
  // "kept.pxp". The constructor then replaces the preferences with the defaults and leaves the
  // stored project name as it is.
  for (const auto &row : rows) {
    OProfile().addOrReplaceElementWithKey("ORX Plexhall", IString("kept.pxp"),
                                          "IPH_GLOBAL_MAKELAST");
    WriteProfileStringA("IPH_GLOBAL_MAKEPREF", "ORX Plexhall", row.preferences);
    IPHGlobalOptions options;
    EXPECT_STREQ(options.lastProject, "") << row.preferences;
    EXPECT_EQ(options.preferences.showResults, 1u);
    EXPECT_EQ(entries(), "IPH_GLOBAL_MAKELAST|kept.pxp\n"
                         "IPH_GLOBAL_MAKEPREF|28:(28, 0, 1, 1, 0, 0, 0)\n")
        << row.preferences;
  }
}

} // namespace
