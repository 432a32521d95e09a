// Menus, accelerators and strings loaded from a compiled resource file,
// compared with what windres decompiles from the same file.
#include "file_test_support.h"
#include "windows.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

// Loads menus, accelerators and strings through the API, writes them out as resource-script text
// and has a Python script check that listing against the compiled file. One helper escapes the
// texts, one walks the menus and one opens the library whose .res file is compared. The remaining
// tests cover menu queries, ids that do not exist and menus put together by calls, where
// destroying a bar also destroys the pop-up attached to it.
std::string escaped(const char *text) {
  std::string out;
  for (const char *p = text; *p; ++p) {
    // Resource scripts write a quote inside a string as two quotes, so a"b becomes a""b, while a
    // tab becomes a backslash and a t.
    if (*p == '\t')
      out += "\\t";
    else if (*p == '"')
      out += "\"\"";
    else if (*p == '\\')
      out += "\\\\";
    else
      out += *p;
  }
  return out;
}

// Goes through the items by position and calls itself for a pop-up with a depth one higher, so
// each level of nesting shows as one more leading space.
void list_menu(HMENU menu, int depth, std::ofstream &out) {
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    char text[256];
    GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
    const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
    const std::string indent(static_cast<size_t>(depth), ' ');
    // This test has to come before the state bits are looked at. For a pop-up the high byte of the
    // state holds its item count, so one with 8 items would give 8 << 8 = 0x800, which is the
    // MF_SEPARATOR bit.
    if (HMENU popup = GetSubMenu(menu, i)) {
      out << indent << "POPUP \"" << escaped(text) << "\"\n";
      list_menu(popup, depth + 1, out);
      continue;
    }
    if (state & MF_SEPARATOR) {
      out << indent << "MENUITEM SEPARATOR\n";
      continue;
    }
    out << indent << "MENUITEM \"" << escaped(text) << "\", " << GetMenuItemID(menu, i);
    if (state & MF_GRAYED)
      out << ", GRAYED";
    if (state & MF_CHECKED)
      out << ", CHECKED";
    out << "\n";
  }
}

// A function that returns a value cannot use ASSERT, so a failed load is recorded as a failure and
// the null handle is still returned.
HINSTANCE resource_library() {
  const std::string path = std::string(std::getenv("ORX_BIN_DIR")) + "/W32ResLib";
  HINSTANCE library = LoadLibraryA(path.c_str());
  EXPECT_NE(library, nullptr);
  return library;
}

TEST(ResourceLoaders, MenusAcceleratorsAndStringsMatchWindres) {
  HINSTANCE library = resource_library();
  const std::string listing = file_test::fresh_dir() + "/listing.txt";
  std::ofstream out(listing);
  HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(1));
  ASSERT_NE(menu, nullptr);
  out << "menu:\n";
  list_menu(menu, 0, out);
  out << "accel:\n";
  HACCEL table = LoadAcceleratorsA(library, MAKEINTRESOURCEA(1));
  ASSERT_NE(table, nullptr);
  ACCEL entries[16];
  // The result is the number of entries copied, at most the 16 that fit, and it bounds the loop.
  const int count = CopyAcceleratorTableA(table, entries, 16);
  for (int i = 0; i < count; ++i) {
    const ACCEL &a = entries[i];
    // With FVIRTKEY the key is a virtual-key code and is printed as a number; without it the key
    // is a character and is printed in quotes.
    if (a.fVirt & FVIRTKEY)
      out << a.key << ", " << a.cmd << ", VIRTKEY";
    else
      out << "\"" << static_cast<char>(a.key) << "\", " << a.cmd;
    if (a.fVirt & FNOINVERT)
      out << ", NOINVERT";
    if (a.fVirt & FSHIFT)
      out << ", SHIFT";
    if (a.fVirt & FCONTROL)
      out << ", CONTROL";
    if (a.fVirt & FALT)
      out << ", ALT";
    out << "\n";
  }
  out << "string:\n";
  // An id without a string returns 0 and leaves no line, so gaps between ids are passed over. Ids
  // 0 to 63 are the first four blocks of 16 strings.
  for (UINT id = 0; id < 64; ++id) {
    char text[256];
    if (LoadStringA(library, id, text, sizeof text) > 0)
      out << id << ", \"" << escaped(text) << "\"\n";
  }
  // Closed before the script runs, because text still in the stream's buffer would be absent from
  // the file the other process reads.
  out.close();
  const std::string command = "/usr/bin/python3 " + std::string(std::getenv("ORX_SOURCE_DIR")) +
                              "/platform/win32/tests/resource_oracle.py " +
                              std::getenv("ORX_BIN_DIR") + "/W32ResLib.res " + listing;
  // Any exit status other than 0 fails the test, and the whole listing is then printed with the
  // failure.
  EXPECT_EQ(std::system(command.c_str()), 0) << file_test::read_text(listing);
  EXPECT_TRUE(DestroyMenu(menu));
  // The handle is dead after the first call, so a second destroy has to be refused.
  EXPECT_FALSE(DestroyMenu(menu));
  DestroyAcceleratorTable(table);
}

TEST(ResourceLoaders, MenuQueriesAndMissingIds) {
  HINSTANCE library = resource_library();
  HMENU menu = LoadMenuA(library, MAKEINTRESOURCEA(1));
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(GetMenuItemCount(menu), 2);
  EXPECT_EQ(GetMenuItemID(menu, 0), static_cast<UINT>(-1)); // a pop-up
  // For a pop-up the low byte holds the flags and the next byte the number of its items: MF_POPUP
  // is 0x10 and five items add 0x500, which makes 0x510.
  EXPECT_EQ(GetMenuState(menu, 0, MF_BYPOSITION), static_cast<UINT>(MF_POPUP | 5 << 8));
  char text[32];
  // The result counts the characters without the terminating null, so "One" gives 3.
  EXPECT_EQ(GetMenuStringA(menu, 110, text, sizeof text, MF_BYCOMMAND), 3);
  EXPECT_STREQ(text, "One");
  EXPECT_EQ(GetMenuState(menu, 102, MF_BYCOMMAND), static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(GetMenuState(menu, 999, MF_BYCOMMAND), static_cast<UINT>(-1));
  DestroyMenu(menu);

  SetLastError(0);
  EXPECT_EQ(LoadMenuA(library, MAKEINTRESOURCEA(2)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  SetLastError(0);
  EXPECT_EQ(LoadAcceleratorsA(library, "NOSUCH"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  char buffer[8];
  EXPECT_EQ(LoadStringA(library, 2, buffer, sizeof buffer), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND));
  // A module without a resource file.
  EXPECT_EQ(LoadMenuA(nullptr, MAKEINTRESOURCEA(1)), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_DATA_NOT_FOUND));
}

TEST(Menus, MadeByCalls) {
  HMENU bar = CreateMenu();
  HMENU file = CreatePopupMenu();
  ASSERT_TRUE(AppendMenuA(file, MF_STRING, 101, "&Open"));
  ASSERT_TRUE(AppendMenuA(file, MF_SEPARATOR, 0, nullptr));
  ASSERT_TRUE(AppendMenuA(bar, MF_POPUP, reinterpret_cast<UINT_PTR>(file), "&File"));
  // With MF_POPUP the id argument is taken as a menu handle, and 0x1234 is not the handle of any
  // menu made here, so the append is refused.
  EXPECT_FALSE(AppendMenuA(bar, MF_POPUP, 0x1234, "bad"));
  EXPECT_EQ(GetSubMenu(bar, 0), file);
  EXPECT_EQ(GetMenuItemID(file, 0), 101u);
  // The separator exists and answers with the id 0 it was appended with, while position 2 is past
  // the end and answers -1.
  EXPECT_EQ(GetMenuItemID(file, 1), 0u);
  EXPECT_EQ(GetMenuItemID(file, 2), static_cast<UINT>(-1));
  // The bar owns the pop-up since the append, so file gets no destroy call of its own.
  EXPECT_TRUE(DestroyMenu(bar));
  EXPECT_EQ(GetMenuItemCount(file), -1); // gone with its bar
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MENU_HANDLE));
}

} // namespace
