// The options file of a project: stored option data by action and scope,
// and the action's parameters when the project has no options file.
#include "project_files.h"

#include <iph_option_file.hpp>
#include <iph_project.hpp>

#include <iphexcpt.hpp>
#include <iphmsg.hpp>

#include <idate.hpp>
#include <itime.hpp>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// A project whose solution has the file action Compile (parm "-c") and the
// project action Link (no parm), with options file content OPTIONS (none when null).
struct OptionsFixture : ProjectFixture {
  // Null leaves Pay.PXO absent, while an empty string writes an empty file; the model answers the
  // two cases differently, so a test has to pick the one it means.
  explicit OptionsFixture(const char *options) {
    writeBytes(dir + "/Config/proj.slx",
               sectionKeyText(minimalSolution(
                   {{"Types::Cobol", {{"mask", "*.cbl"}}},
                    {"FileTools::Compile",
                     {{"title", "Compile"}, {"program", "cc"}, {"input", "Cobol"}, {"parm", "-c"}}},
                    {"ProjectTools::Link", {{"title", "Link"}, {"program", "ld"}}}})));
    if (options != nullptr)
      writeBytes(dir + "/Mixed/Pay.PXO", options);
  }
};

// Gives the text of the IPHError that CALL raises. A call that raises nothing gives "no error",
// which differs from the expected message, so the comparison fails.
std::string messageOf(const std::function<void()> &call) {
  try {
    call();
  } catch (const IPHError &error) {
    return error.text();
  }
  return "no error";
}

TEST(OptionsFile, StoredDaysAndTimes) {
  // In the file the first data value is p, backslash, 0, q; reading turns the escape into one NUL
  // byte, so three bytes come back.
  OptionsFixture fixture("-Project::COMPILE\r\n+data=p\\0q\r\n+date=730000\r\n+time=3700\r\n"
                         "-File::COMPILE\r\n+data=f\r\n+date=x\r\n+time=90000\r\n");
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  IString options;
  IDate date;
  ITime time;
  project->getOptions("COMPILE", IPHProject::projectScope, options, date, time);
  EXPECT_EQ(options.str(), std::string("p\0q", 3));
  EXPECT_EQ(date.julianDate(), 730000u);
  EXPECT_EQ(time.asSeconds(), 3700u);
  // 3700 seconds are 1 hour, 1 minute and 40 seconds: 10000 + 100 + 40 = 10140.
  EXPECT_EQ(time.hours() * 10000 + time.minutes() * 100 + time.seconds(), 10140u);
  project->getOptions("COMPILE", IPHProject::fileScope, options, date, time);
  EXPECT_EQ(options.str(), "f");
  // A date that is not a number reads as day 0, and a time past the end of the day wraps: 90000 -
  // 86400 = 3600.
  EXPECT_EQ(date.julianDate(), 0u);
  EXPECT_EQ(time.asSeconds(), 3600u);
  // With no block for the action nothing is raised, but the outputs are still overwritten: the
  // 3600 from the read before must become 0.
  project->getOptions("OTHER", IPHProject::fileScope, options, date, time);
  EXPECT_EQ(options.str(), "");
  EXPECT_EQ(date.julianDate(), 0u);
  EXPECT_EQ(time.asSeconds(), 0u);
}

TEST(OptionsFile, ScopesStayApartWhenStored) {
  OptionsFixture fixture("");
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  // The explicit length 4 keeps the NUL inside the string; the final backslash is doubled on disk.
  project->setOptions("Compile", IPHProject::fileScope, IString(std::string("a\0b\\", 4)));
  project->setOptions("Compile", IPHProject::projectScope, "whole");
  IString options;
  project->getOptions("Compile", IPHProject::fileScope, options);
  EXPECT_EQ(options.str(), std::string("a\0b\\", 4));
  project->getOptions("Compile", IPHProject::projectScope, options);
  EXPECT_EQ(options.str(), "whole");
  // The project is still open here, so setOptions must have written the file by the time it
  // returns.
  const std::string text = readBytes(fixture.dir + "/Mixed/Pay.PXO");
  EXPECT_NE(text.find("-File::Compile\r\n+data=a\\0b\\\\\r\n+date="), std::string::npos);
  EXPECT_NE(text.find("-Project::Compile\r\n+data=whole\r\n"), std::string::npos);
  IDate date;
  ITime time;
  project->getOptions("Compile", IPHProject::projectScope, options, date, time);
  EXPECT_EQ(date.julianDate(), IDate::today().julianDate());
}

TEST(OptionsFile, WithoutTheFileTheActionsParametersAnswer) {
  OptionsFixture fixture(nullptr);
  IPHProject::Ptr project = IPHProject::find(fixture.project.c_str());
  const std::string file = fixture.dir + "/Mixed/Pay.PXO";
  IString options;
  IDate date(1);
  ITime time(1);
  project->getOptions("Compile", IPHProject::fileScope, options, date, time);
  EXPECT_EQ(options.str(), "-c");
  EXPECT_EQ(date.julianDate(), IDate::today().julianDate());
  // The parameter stands in for the file scope but not for the project scope, which raises even
  // though Compile has "-c".
  EXPECT_EQ(messageOf([&] { project->getOptions("Compile", IPHProject::projectScope, options); }),
            IPHMessageText(16398, file.c_str()).str());
  EXPECT_EQ(messageOf([&] { project->getOptions("Link", IPHProject::projectScope, options); }),
            IPHMessageText(16398, file.c_str()).str());
  // Storing does not create the file: it raises a message of its own and leaves the folder as it
  // was.
  EXPECT_EQ(messageOf([&] { project->setOptions("Link", IPHProject::projectScope, "x"); }),
            IPHMessageText(16399, file.c_str()).str());
  EXPECT_FALSE(std::filesystem::exists(fixture.dir + "/Mixed/Pay.PXO"));
  EXPECT_EQ(makeMajorKey(IPHProject::projectScope, "COMPILE").str(), "Project::COMPILE");
  EXPECT_EQ(makeMajorKey(IPHProject::fileScope, "COMPILE").str(), "File::COMPILE");
}

} // namespace
