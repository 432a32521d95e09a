// Time stamps against date(1) and the system-module names.
#include "image_fixture.hpp"
#include "images/pe_image_file.hpp"

#include <sys/stat.h>
#include <utime.h>

#include <cstdio>
#include <sstream>

namespace {

class Time_Stamp_Test : public Image_Fixture {};

// Asks the date command for the file's modification time. The child process inherits TZ from this
// one, so both work in the same zone. The dashes in the format drop padding, and the newline that
// date prints stays in the result, which is why the caller ends its own text with one. If the pipe
// does not open, the result is empty.
std::string date_of(const std::string &path) {
  std::string command = "date -r '" + path + "' '+%-m %-d %Y %-H %-M %-S'";
  FILE *pipe = popen(command.c_str(), "r");
  char buffer[128] = {};
  size_t n = pipe == nullptr ? 0 : fread(buffer, 1, sizeof buffer - 1, pipe);
  if (pipe != nullptr)
    pclose(pipe);
  return std::string(buffer, n);
}

void set_time(const std::string &path, time_t when) {
  struct utimbuf times {
    when, when
  };
  ASSERT_EQ(utime(path.c_str(), &times), 0);
}

TEST_F(Time_Stamp_Test, FieldsAgreeWithDate) {
  int index = 0;
  for (const char *zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
    setenv("TZ", zone, 1);
    // The C library takes up the changed TZ here.
    tzset();
    std::string file = write("stamp" + std::to_string(index++), pefix::build(two_sections()));
    // The zones put this time on different days: 1700012345 is 01:39:05 on 15 November 2023 in
    // UTC, but 20:39:05 on the 14th in New York and 07:09:05 on the 15th in Kolkata, where minutes
    // shift too.
    set_time(file, 1700000000 + 12345);
    PE_Image_File image_file(IString(file), nullptr, IString(), &services_, nullptr);
    Time_Stamp *stamp = image_file.time_stamp();
    ASSERT_NE(stamp, nullptr);
    std::ostringstream fields;
    fields << stamp->month() << ' ' << stamp->day() << ' ' << stamp->year() << ' ' << stamp->hour()
           << ' ' << stamp->minute() << ' ' << stamp->second() << '\n';
    EXPECT_EQ(fields.str(), date_of(file)) << zone;
    EXPECT_EQ(stamp->hundredths(), 0u);
    // Compares pointers: a second call has to return the same object.
    EXPECT_EQ(image_file.time_stamp(), stamp) << "made once";
  }
  // The zone belongs to the whole process, so the last one of the loop must not stay set for later
  // tests.
  setenv("TZ", "UTC", 1);
  tzset();
}

TEST(File_Time_Stamp_Test, Comparisons) {
  setenv("TZ", "UTC", 1);
  tzset();
  File_Time_Stamp a(1700000000);
  File_Time_Stamp same(1700000000);
  File_Time_Stamp later(1700000001);
  // 2024 is a leap year, so 366 days lead to the same month, day and time one year on. Its second,
  // 20, is lower than the 21 of `later`, so a comparison that looked at seconds first would fail
  // below.
  File_Time_Stamp next_year(1700000000 + 366 * 86400);
  EXPECT_TRUE(a.equal(same));
  EXPECT_FALSE(a.not_equal(same));
  EXPECT_TRUE(a.less_or_equal(same));
  EXPECT_TRUE(a.greater_or_equal(same));
  EXPECT_FALSE(a.less(same));
  EXPECT_FALSE(a.greater(same));
  EXPECT_TRUE(a.less(later));
  EXPECT_TRUE(later.greater(a));
  EXPECT_TRUE(a.not_equal(later));
  EXPECT_FALSE(later.less_or_equal(a));
  EXPECT_TRUE(later.less(next_year)) << "the year decides before the second";
}

// The refused names pin the limits of the match: a known beginning does not help without the exact
// .dll ending, and it has to stand at the start of the name, so MYQTR.DLL fails. Letter case makes
// no difference.
TEST(System_Module_Test, Names) {
  struct Case {
    const char *name;
    bool system;
  } cases[] = {
      {"kernel32.dll", true}, {"NTDLL.DLL", true},  {"tov.dll", true},    {"ORX.DLL", true},
      {"tovx.dll", true},     {"QTRABC.DLL", true}, {"zjv1.dll", true},   {"kbrx.dll", true},
      {"qwbx.dll", true},     {"ORXA.EXE", false},  {"OR.DLL", false},    {"MYQTR.DLL", false},
      {"ORXDLL", false},      {"ORX.DL", false},    {"user32.dll", true}, {"USER33.DLL", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(is_system_module_name(c.name), c.system) << c.name;
  Win32_OS_Services services(nullptr, IString());
  PE_Image_File in_folder(IString("C:\\WINDOWS\\SYSTEM32\\USER32.DLL"), nullptr, IString(),
                          &services, nullptr);
  EXPECT_EQ(in_folder.is_system_module(), 1u) << "only the base name counts";
  EXPECT_EQ(in_folder.is_kernel_module(), 0u);
  // Here the folder is split off at forward slashes, and the .EXE ending rules the name out.
  PE_Image_File app(IString("/apps/ORXA.EXE"), nullptr, IString(), &services, nullptr);
  EXPECT_EQ(app.is_system_module(), 0u);
}

} // namespace
