// Message texts from the English resource library, with inserts.
#include <gtest/gtest.h>

#include "iphmsg.hpp"
#include "iphplat.hpp"

#include <idll.hpp>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

// A resource library of our own texts, for the insert rules.
class MessageLibrary : public ::testing::Test {
protected:
  // Runs once for the whole suite. ORX_TEST_TMPDIR must be set, because a std::string can't be
  // built from a null pointer, and llvm-rc-14 must be on the path.
  static void SetUpTestSuite() {
    dir_ = std::string(std::getenv("ORX_TEST_TMPDIR")) + "/msglib";
    std::filesystem::create_directories(dir_);
    std::ofstream(dir_ + "/MsgLib.rc")
        << "STRINGTABLE\nBEGIN\n 1 \"%1 and %1\"\n 2 \"a %2 b\"\n 3 \"%1\"\n 4 \"%2\"\n"
           " 5 \"%1%2%3%4%5%6%7%8%9\"\nEND\n";
    ASSERT_EQ(std::system(("cd '" + dir_ + "' && llvm-rc-14 /FO MsgLib.res MsgLib.rc").c_str()), 0);
    std::ofstream(dir_ + "/MsgLib.msg") << "; texts are in MsgLib.res\n";
  }
  static std::string dir_;
};
std::string MessageLibrary::dir_;

TEST_F(MessageLibrary, InsertOrder) {
  const IDynamicLinkLibrary lib((dir_ + "/MsgLib").c_str());
  EXPECT_EQ(IPHMessageText(1, lib, "X"), IString("X and X"));
  // A marker without a matching insert stays in the text as it is.
  EXPECT_EQ(IPHMessageText(2, lib, "X"), IString("a %2 b"));
  // Inserts are applied in ascending order to the growing text: "%1" becomes "%2", which the
  // second insert then replaces with "Y". In message 4 the inserted "%1" survives because the
  // first insert has already had its turn.
  EXPECT_EQ(IPHMessageText(3, lib, "%2", "Y"), IString("Y"));
  EXPECT_EQ(IPHMessageText(4, lib, "X", "%1"), IString("%1"));
  EXPECT_EQ(IPHMessageText(5, lib, "1", "2", "3", "4", "5", "6", "7", "8", "9"),
            IString("123456789"));
  // A null insert leaves its marker standing but doesn't end the list, so "b" still replaces %2.
  EXPECT_EQ(IPHMessageText(5, lib, nullptr, "b"), IString("%1b%3%4%5%6%7%8%9"));
  EXPECT_THROW(IPHMessageText(77, lib), IAccessError);
}

TEST(MessageText, EnglishLibraryByLanguage) {
  ::unsetenv("SOLUTION_LANG_SUPPORT");
  // With the language variable unset, the English library is the default.
  EXPECT_STREQ(resourceFileName(), "ORXWRENG");
  const IDynamicLinkLibrary lib("ORXWRENG");
  // Paths in the inserts are shown with "/", however the model joined them.
  EXPECT_EQ(IPHMessageText(16386, "/work/X\\DRCPP.SLX"),
            "The solution file /work/X/DRCPP.SLX is not available here: it was not found, or it "
            "belongs to the C++ project manager.");
  EXPECT_EQ(IPHMessageText(10012, lib, "/project"), "A word is missing: /project");
}

TEST(MessageText, ErrorInformationForOwnAndSystemCodes) {
  const IDynamicLinkLibrary lib("ORXWRENG");
  // Codes from 61440 up are looked up in the message library by their distance from 61440, so
  // 61450 loads message 10. The second argument becomes the prefix before the colon.
  const IPHUtilErrorInfo own(61450, const_cast<char *>("Build"));
  EXPECT_EQ(IString(own.text()), "Build: IPH RC=61450  " + lib.loadMessage(10));
  EXPECT_TRUE(own.isAvailable());
  EXPECT_EQ(own.errorId(), 61450u);
  const IPHUtilErrorInfo system(2, nullptr);
  const ISystemErrorInfo expected(2);
  EXPECT_STREQ(system.text(), expected.text());
  EXPECT_TRUE(system.isAvailable());
  // The last code below that range, so its text and availability still come from the system.
  const IPHUtilErrorInfo high(61439, nullptr);
  EXPECT_STREQ(high.text(), ISystemErrorInfo(61439).text());
  EXPECT_EQ(high.isAvailable(), ISystemErrorInfo(61439).isAvailable());
  // Code 61440 asks for message 0, which the library does not hold.
  EXPECT_THROW(IPHUtilErrorInfo(61440, nullptr), IAccessError);
}

} // namespace
