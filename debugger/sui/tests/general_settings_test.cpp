// The general settings: defaults from the engine and the screen, the bits
// and the stored form; the heap check's binding.
#include "bindings/heap_check_tk.hpp"
#include "capability_script.hpp"
#include "recording_session_services.hpp"
#include "settings/general_settings.hpp"
#include "settings/profile_stream.hpp"
#include "settings/settings_defaults.hpp"
#include "sui_fixture.hpp"

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Connects a control object to a scripted engine and leaves the engine's answers to each test
// through engine(), which has to run before a GeneralSettings with defaults is constructed.
class GeneralSettingsTest : public ControlTest {
protected:
  void SetUp() override {
    ControlTest::SetUp();
    make({});
    connect();
  }
  void TearDown() override {
    // The screen size set by a test applies beyond its own fixture, so it is reset here even when
    // the test has failed.
    OrxResetSystemMetrics();
    ControlTest::TearDown();
  }
  // The engine's default settings word and its run capabilities.
  static void engine(uint32_t defaults, uint32_t runWord) {
    // A failed assertion leaves only this helper; the calling test is marked as failed but carries
    // on.
    ASSERT_TRUE(tkfake::loadScript(capabilityWords({{"cms_fct_run_options", runWord}}) +
                                   "answer dbs_get_default_settings 0 " + std::to_string(defaults) +
                                   "\n"));
  }
};

TEST_F(GeneralSettingsTest, DefaultsFollowTheEngine) {
  struct Case {
    const char *name;
    uint32_t defaults;
    uint32_t runWord;
    uint32_t expected;
  };
  // 0x44 is there in every case. Bit 28 of the engine's defaults adds 0x01. The heap check, 0x02,
  // needs both the top bit of the defaults and bit 23 of the run capabilities. The last case has
  // every default bit but the top one, so it gets 0x45 through bit 28 and no heap check.
  const Case cases[] = {
      {"nothing offered", 0, 0, 0x44},
      {"run option by default", 1u << 28, 0, 0x45},
      {"heap check by default and offered", 0x80000000u, 1u << 23, 0x46},
      {"heap check by default, not offered", 0x80000000u, 0, 0x44},
      {"heap check offered, off by default", 0x7FFFFFFFu, 1u << 23, 0x45},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    engine(c.defaults, c.runWord);
    const GeneralSettings settings;
    EXPECT_EQ(settings.generalOptions, c.expected);
    // The session word and the split do not depend on what the engine answers.
    EXPECT_EQ(settings.sessionOptions(), 0x16Du);
    EXPECT_EQ(settings.splitPercent(), 30);
  }
}

TEST_F(GeneralSettingsTest, FreshDefaultsShowInfoAreasOnly) {
  engine(0, 0);
  const GeneralSettings settings;
  // These follow from the default words. 0x44 contains the info area bit 0x40 but neither 0x10 nor
  // 0x20, and 0x16D contains 0x100 but neither 0x10 nor 0x80.
  EXPECT_NE(settings.infoAreaDefault(), 0u);
  EXPECT_EQ(settings.toolBarDefault(), 0u);
  EXPECT_EQ(settings.flyOverHelpDefault(), 0u);
  EXPECT_EQ(settings.toolBarStyle(), 0u);
  EXPECT_NE(settings.sessionInfoArea(), 0u);
  EXPECT_EQ(settings.sessionToolBar(), 0u);
  EXPECT_EQ(settings.sessionFlyOverHelp(), 0u);
  IColor a, b;
  settings.copyListColorA(a);
  settings.copyListColorB(b);
  EXPECT_EQ(a, defaultPaletteColor(0));
  EXPECT_EQ(b, defaultPaletteColor(7));
  // Starts with a font that differs from the default, so the comparison shows that copyListFont
  // really overwrites it.
  IFont font("Other", 3);
  settings.copyListFont(font);
  EXPECT_EQ(font, IFont());
}

TEST_F(GeneralSettingsTest, TheSessionWindowTakesTheUpperRightOfTheScreen) {
  struct Case {
    long width, height;
    IRectangle expected;
  };
  // The window starts at 60 percent of the width, reaches to the right edge and is a third of the
  // height tall, with fractions dropped. For 801 by 601 that is 480.6 and 200.3, hence 480 and
  // 200.
  const Case cases[] = {
      {1024, 768, IRectangle(IPoint(614, 0), IPoint(1024, 256))},
      {1280, 720, IRectangle(IPoint(768, 0), IPoint(1280, 240))},
      {801, 601, IRectangle(IPoint(480, 0), IPoint(801, 200))},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.width);
    OrxSetSystemMetric(SM_CXSCREEN, static_cast<int>(c.width));
    OrxSetSystemMetric(SM_CYSCREEN, static_cast<int>(c.height));
    engine(0, 0);
    const GeneralSettings settings;
    EXPECT_EQ(settings.sessionRect, c.expected);
  }
}

TEST_F(GeneralSettingsTest, ARecordWithoutDefaultsAsksNothing) {
  // false skips the defaults: the rectangle stays empty, the colours and fonts get fixed values
  // and the engine is not asked. This is the form used for a record about to be read from a file.
  const GeneralSettings settings(false);
  EXPECT_EQ(settings.sessionRect, IRectangle());
  const IColor seven = defaultPaletteColor(7);
  EXPECT_EQ(settings.containerColorA, seven);
  EXPECT_EQ(settings.listColorA, seven);
  EXPECT_EQ(settings.listFont, IFont());
  EXPECT_EQ(callCount("dbs_get_default_settings"), 0u);
}

TEST_F(GeneralSettingsTest, EachSetterChangesOnlyItsBit) {
  struct Case {
    void (GeneralSettings::*set)(bool);
    uint32_t GeneralSettings::*word;
    uint32_t bit;
  };
  // Each row pairs a setter with the word it changes and its bit, so a setter that writes to the
  // wrong word fails as well.
  const Case cases[] = {
      {&GeneralSettings::setOption01, &GeneralSettings::generalOptions, 0x01},
      {&GeneralSettings::setHeapCheck, &GeneralSettings::generalOptions, 0x02},
      {&GeneralSettings::setOption04, &GeneralSettings::generalOptions, 0x04},
      {&GeneralSettings::setToolBarDefault, &GeneralSettings::generalOptions, 0x10},
      {&GeneralSettings::setFlyOverHelpDefault, &GeneralSettings::generalOptions, 0x20},
      {&GeneralSettings::setInfoAreaDefault, &GeneralSettings::generalOptions, 0x40},
      {&GeneralSettings::setSessionOption02, &GeneralSettings::sessionOptions_, 0x02},
      {&GeneralSettings::setSessionToolBar, &GeneralSettings::sessionOptions_, 0x10},
      {&GeneralSettings::setSessionFlyOverHelp, &GeneralSettings::sessionOptions_, 0x80},
      {&GeneralSettings::setSessionInfoArea, &GeneralSettings::sessionOptions_, 0x100},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.bit);
    // Starting from 0 shows bits set by mistake, starting from all ones shows bits cleared by
    // mistake. From 0x16D, switching off 0x100 must give 0x6D.
    for (uint32_t start : {0u, 0xFFFFFFFFu, 0x16Du}) {
      GeneralSettings settings(false);
      settings.*c.word = start;
      (settings.*c.set)(false);
      EXPECT_EQ(settings.*c.word, start & ~c.bit);
      (settings.*c.set)(true);
      // The word still has the bit cleared by the call before, so this also shows the setter
      // putting it back.
      EXPECT_EQ(settings.*c.word, start | c.bit);
    }
  }
}

TEST_F(GeneralSettingsTest, WrittenAndReadBackFieldForField) {
  engine(0, 0);
  GeneralSettings written;
  // Every field gets a value of its own, so two fields stored in the wrong order cannot go
  // unnoticed.
  written.setSessionRect(IRectangle(IPoint(1, 2), IPoint(300, 400)));
  written.setContainerColorA(IColor(1, 2, 3));
  written.setContainerColorB(IColor(4, 5, 6));
  written.setContainerFont(IFont("Helvetica", 12).setBold());
  written.setListColorA(IColor(7, 8, 9));
  written.setListColorB(IColor(10, 11, 12));
  written.setListContainerFont(IFont("Times", 9).setItalic());
  written.setListFont(IFont("Courier", 14).setUnderscore());
  written.setSessionOptions(0x12345);
  written.generalOptions = 0xD7;
  // A negative value shows that the sign survives storing.
  written.setSplitPercent(-5);
  const fs::path file = testPath("general_settings");
  {
    // The stream has to be closed by the end of this block before the file is opened for reading.
    ProfileOutputStream out(file.string());
    written.write(out);
    ASSERT_TRUE(out.good());
  }
  GeneralSettings read(false);
  ProfileInputStream in(file.string());
  read.read(in);
  ASSERT_FALSE(in.fail());
  // Reading must use up exactly what was written; bytes left over would shift whatever follows
  // this block in a profile.
  EXPECT_EQ(in.bytesLeft(), 0u);
  EXPECT_EQ(read.sessionRect, written.sessionRect);
  EXPECT_EQ(read.containerColorA, written.containerColorA);
  EXPECT_EQ(read.containerColorB, written.containerColorB);
  EXPECT_EQ(read.containerFont, written.containerFont);
  EXPECT_EQ(read.listColorA, written.listColorA);
  EXPECT_EQ(read.listColorB, written.listColorB);
  EXPECT_EQ(read.listContainerFont, written.listContainerFont);
  EXPECT_EQ(read.listFont, written.listFont);
  EXPECT_EQ(read.sessionOptions(), 0x12345u);
  EXPECT_EQ(read.generalOptions, 0xD7u);
  // 0xD7 contains 0x80, the tool bar style bit, and toolBarStyle returns that bit alone.
  EXPECT_EQ(read.toolBarStyle(), 0x80u);
  EXPECT_EQ(read.splitPercent(), -5);
  GeneralSettings copy(false);
  copy.assign(read);
  EXPECT_EQ(copy.listFont, written.listFont);
  EXPECT_EQ(copy.generalOptions, 0xD7u);
}

class HeapCheck : public GeneralSettingsTest {};

// The engine's flag means off: switching the check on sends flag=0 and switching it off sends
// flag=1.
TEST_F(HeapCheck, TheOffFlagIsTheReverseOfOn) {
  HeapCheckTK binding(control_->services());
  binding.setHeapCheck(true);
  binding.setHeapCheck(false);
  const auto sent = tkfake::calls();
  std::vector<std::string> requests;
  // The call log also holds other requests, so only those that set the check are picked out, in
  // the order they were sent.
  for (const std::string &line : sent)
    if (line.rfind("dbd_storage_set_usage_check(", 0) == 0)
      requests.push_back(line);
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_NE(requests[0].find("token=73"), std::string::npos) << requests[0];
  EXPECT_NE(requests[0].find("flag=0"), std::string::npos) << requests[0];
  EXPECT_NE(requests[1].find("flag=1"), std::string::npos) << requests[1];
  // Each request is followed by the handling of its reply under the same token, 73.
  EXPECT_EQ(fakes::count("processReply(0,1,73,0)"), 2u);
}

TEST_F(HeapCheck, APendingRequestOnlyBeeps) {
  const DWORD beeps = OrxMessageBeepCount();
  // With a request outstanding, setHeapCheck must send nothing and beep once. The mark is taken
  // back before the checks, so a failure does not leave it set.
  control_->requestPending = 1;
  HeapCheckTK(control_->services()).setHeapCheck(true);
  control_->requestPending = 0;
  EXPECT_EQ(callCount("dbd_storage_set_usage_check("), 0u);
  EXPECT_EQ(OrxMessageBeepCount(), beeps + 1);
}

TEST_F(HeapCheck, TheSwitchAndTheStateAreAskedOfTheServicesItIsMadeWith) {
  engine(0, 1u << 23);
  RecordingSessionServices services;
  // A handle other than the control object's 0 shows in the request which services were asked.
  services.handle = 4;
  GeneralSettings settings;
  settings.setHeapCheck(true);
  // The bit was on, so the toggle switches off and sends flag=1.
  settings.toggleHeapCheck(services);
  EXPECT_EQ(settings.heapCheck(), 0u);
  EXPECT_EQ(callCount("dbd_storage_set_usage_check(handle=4, token=73, flag=1)"), 1u);
  // The query uses the same reversed sense, so an answer of 0 means the check is on.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_storage_query_usage_check 0 0\n"));
  EXPECT_TRUE(HeapCheckTK(services).isHeapCheckOn());
  EXPECT_EQ(callCount("dbs_storage_query_usage_check(handle=4)"), 1u);
  // The services now report an outstanding request. The settings bit still turns, but the engine
  // receives nothing, so the count of requests stays at 1.
  services.pending = true;
  settings.toggleHeapCheck(services);
  EXPECT_EQ(settings.heapCheck(), GeneralSettings::heapCheckBit);
  EXPECT_EQ(services.calls(),
            (std::vector<std::string>{"waitForEngineReply(73,keep,message)", "beep()"}));
  EXPECT_EQ(callCount("dbd_storage_set_usage_check("), 1u);
}

TEST_F(HeapCheck, ATogglePassesTheOppositeOfTheBitAndKeepsIt) {
  engine(0, 1u << 23);
  GeneralSettings settings;
  settings.setHeapCheck(true);
  settings.toggleHeapCheck(control_->services());
  EXPECT_EQ(settings.heapCheck(), 0u);
  EXPECT_EQ(callCount("dbd_storage_set_usage_check(handle=0, token=73, flag=1)"), 1u);
  settings.toggleHeapCheck(control_->services());
  EXPECT_EQ(settings.heapCheck(), GeneralSettings::heapCheckBit);
  EXPECT_EQ(callCount("dbd_storage_set_usage_check(handle=0, token=73, flag=0)"), 1u);
  // Refused while a request is outstanding, the bit still follows.
  control_->requestPending = 1;
  // The bit was on and is cleared, while the two requests already sent remain the only ones.
  // Settings and engine may therefore differ after a refused toggle.
  settings.toggleHeapCheck(control_->services());
  control_->requestPending = 0;
  EXPECT_EQ(settings.heapCheck(), 0u);
  EXPECT_EQ(callCount("dbd_storage_set_usage_check("), 2u);
}

TEST_F(HeapCheck, TheEngineStateAndItsDefault) {
  // 2147483648 is the top bit alone, which defaultHeapCheck reads as on. The second script sets
  // only the bit below it, 1073741824, which must not count.
  ASSERT_TRUE(tkfake::loadScript("answer dbs_storage_query_usage_check 0 0\n"
                                 "answer dbs_get_default_settings 0 2147483648\n"));
  EXPECT_TRUE(HeapCheckTK(control_->services()).isHeapCheckOn());
  EXPECT_TRUE(HeapCheckTK(control_->services()).defaultHeapCheck());
  ASSERT_TRUE(tkfake::loadScript("answer dbs_storage_query_usage_check 0 1\n"
                                 "answer dbs_get_default_settings 0 1073741824\n"));
  EXPECT_FALSE(HeapCheckTK(control_->services()).isHeapCheckOn());
  EXPECT_FALSE(HeapCheckTK(control_->services()).defaultHeapCheck());
}

} // namespace
