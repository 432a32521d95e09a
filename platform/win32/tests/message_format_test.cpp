// FormatMessageA with message libraries and catalogs.
#include "file_test_support.h"

#include <windows.h>

#include <cstring>

namespace {

// A message library written for the test: "<dir>/orxtestmg.msg".
HMODULE load_catalog() {
  // The file is written as OrxTestMg.msg but loaded below as ORXTESTMG.DLL with a backslash. Tests
  // that start here therefore also rely on the loader turning the .DLL name into the .msg file and
  // ignoring case.
  const std::string dir = file_test::fresh_dir();
  // A line that starts with a decimal or 0x number opens a message, so 0x10 is looked up as 16,
  // and indented lines continue the message above. The line without a number adds nothing to
  // message 8, which is expected to be a bare line end. The last line repeats number 1 so that the
  // first definition has to win.
  file_test::write_text(dir + "/OrxTestMg.msg",
                        "; test messages\n"
                        "1 File %1 not found in %2.\n"
                        "0x10 Count: %1!d! of %2!5u!|%3!x!|%4!-4s!|\n"
                        "2 First line\n"
                        "  second line %1\n"
                        "\tthird line\n"
                        "3 No line end%0\n"
                        "4 100%% sure%nnext%tTab%. end%! %1% x\n"
                        "5 %9%8%7%6%5%4%3%2%1\n"
                        "6 %10-%1\n"
                        "7 %2 before %1\n"
                        "8\n"
                        "not a message line\n"
                        "9 %1!I64u! %2!lx!\n"
                        "1 a second definition is ignored\n");
  // The caller owns the handle, must check it for null and releases it with FreeLibrary.
  return LoadLibraryA((dir + "\\ORXTESTMG.DLL").c_str());
}

// ARGS is taken by value because the API wants a non-const pointer. With
// FORMAT_MESSAGE_ARGUMENT_ARRAY that pointer is read as an array of DWORD_PTR slots, insert %1
// being slot 0, despite the va_list cast.
std::string format_array(HMODULE module, DWORD id, std::vector<DWORD_PTR> args,
                         DWORD flags = 0) {
  char buffer[260];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE |
                                     FORMAT_MESSAGE_ARGUMENT_ARRAY | flags,
                                 module, id, 0x409, buffer, sizeof buffer,
                                 reinterpret_cast<va_list *>(args.data()));
  // Zero means failure. The error code is returned as text, so a failed comparison in the caller
  // shows the code instead of an empty string.
  if (n == 0)
    return "<error " + std::to_string(GetLastError()) + ">";
  // The count excludes the terminating NUL, so it must equal strlen; a missing terminator or an
  // early NUL would show here.
  EXPECT_EQ(n, std::strlen(buffer));
  return std::string(buffer, n);
}

// Without the array flag the API pulls the inserts from a real va_list, so each variadic argument
// must have the type its insert names. Language 0 is passed here where format_array passes 0x409,
// and the same texts are expected.
std::string format_list(HMODULE module, DWORD id, ...) {
  va_list args;
  va_start(args, id);
  char buffer[260];
  const DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE, module, id, 0,
                                 buffer, sizeof buffer, &args);
  // The list may only be ended after the call, which reads its arguments while formatting.
  va_end(args);
  return n == 0 ? "<error " + std::to_string(GetLastError()) + ">"
                : std::string(buffer, n);
}

// Puts a string into an array slot as its bare address, so the text must outlive the call that
// formats it. The literals used here do.
DWORD_PTR s(const char *text) { return reinterpret_cast<DWORD_PTR>(text); }

TEST(MessageFormat, InsertsFromAMessageLibrary) {
  HMODULE module = load_catalog();
  ASSERT_NE(module, nullptr) << GetLastError();
  struct Case {
    DWORD id;
    std::vector<DWORD_PTR> args;
    std::string expected;
  };
  // Message 16 masks -7 to 0xFFFFFFF9, which !d! must print as -7; !5u! pads 42 to five places and
  // !-4s! pads "ab" on the right to four. In message 4 the escapes %%, %n, %t, %. and "% " become
  // a percent sign, line end, tab, dot and space. Message 6 must read %10 as insert ten; taking it
  // as %1 followed by 0 would give "a0-a". In message 9 the value 10000000000 does not fit in 32
  // bits, so !I64u! has to read a full 64-bit slot.
  const std::vector<Case> cases = {
      {1, {s("a.c"), s("/src")}, "File a.c not found in /src.\r\n"},
      {16,
       {DWORD_PTR(-7) & 0xFFFFFFFFu, 42, 255, s("ab")},
       "Count: -7 of    42|ff|ab  |\r\n"},
      {2, {s("X")}, "First line\r\nsecond line X\r\nthird line\r\n"},
      {3, {}, "No line end"},
      {4, {s("one")}, "100% sure\r\nnext\tTab. end! one x\r\n"},
      {5,
       {s("1"), s("2"), s("3"), s("4"), s("5"), s("6"), s("7"), s("8"), s("9")},
       "987654321\r\n"},
      {6, {s("a"), 0, 0, 0, 0, 0, 0, 0, 0, s("ten")}, "ten-a\r\n"},
      {7, {s("x"), s("y")}, "y before x\r\n"},
      {8, {}, "\r\n"},
      {9, {DWORD_PTR(10000000000ull), 0xABCDu}, "10000000000 abcd\r\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    EXPECT_EQ(format_array(module, c.id, c.args), c.expected);
  }
  // The same through a va_list.
  EXPECT_EQ(format_list(module, 7, "x", "y"), "y before x\r\n");
  // The -7 needs no mask here, because it travels as an int and !d! takes an int from the list.
  EXPECT_EQ(format_list(module, 16, -7, 42u, 255u, "ab"),
            "Count: -7 of    42|ff|ab  |\r\n");
  // Inserts left as they stand, as the engine asks with language 0x409.
  char buffer[260];
  // No arguments are passed, which is valid only because the inserts are ignored. The closing line
  // end is still added.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_HMODULE |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           module, 1, 0x409, buffer, sizeof buffer, nullptr);
  EXPECT_EQ(std::string(buffer, n), "File %1 not found in %2.\r\n");
  // Lines joined for the widest width.
  EXPECT_EQ(format_array(module, 2, {s("X")}, FORMAT_MESSAGE_MAX_WIDTH_MASK),
            "First line second line X third line");
  FreeLibrary(module);
}

TEST(MessageFormat, MissingNumbersAndBadCalls) {
  HMODULE module = load_catalog();
  ASSERT_NE(module, nullptr);
  // One buffer serves all the failing calls and is compared once after the loop, so a write by one
  // of them would show.
  char buffer[16] = "untouched";
  struct Case {
    DWORD flags;
    LPCVOID source;
    DWORD id;
    DWORD size;
    DWORD error;
  };
  // Numbers 999, 0 and 0xFFFFFFFF are absent from the catalog and report the same error. Message 2
  // does not fit in 5 bytes. Message 1 is asked for with its inserts active but no arguments, and
  // that must be reported as a bad parameter even though its text, 26 characters with the line
  // end, would not fit in 16 bytes either. The program's own handle is valid but carries no
  // messages, while 0x1234 is no module at all.
  const Case cases[] = {
      {FORMAT_MESSAGE_FROM_HMODULE, module, 999, sizeof buffer,
       ERROR_MR_MID_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module,
       0xFFFFFFFFu, sizeof buffer, ERROR_MR_MID_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_HMODULE, module, 0, sizeof buffer,
       ERROR_MR_MID_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module, 2,
       5, ERROR_INSUFFICIENT_BUFFER},
      {FORMAT_MESSAGE_FROM_HMODULE, module, 1, sizeof buffer,
       ERROR_INVALID_PARAMETER},
      {FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS,
       GetModuleHandleA(nullptr), 1, sizeof buffer,
       ERROR_RESOURCE_TYPE_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_SYSTEM, nullptr, 0xDEADu, sizeof buffer,
       ERROR_MR_MID_NOT_FOUND},
      {FORMAT_MESSAGE_FROM_HMODULE, reinterpret_cast<LPCVOID>(0x1234), 1,
       sizeof buffer, ERROR_INVALID_HANDLE},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.id);
    // Clearing the error keeps a code left by the previous row from satisfying this one.
    SetLastError(0);
    EXPECT_EQ(
        FormatMessageA(c.flags, c.source, c.id, 0, buffer, c.size, nullptr),
        0u);
    EXPECT_EQ(GetLastError(), c.error);
  }
  EXPECT_STREQ(buffer, "untouched");
  FreeLibrary(module);
}

TEST(MessageFormat, LibraryMessagesBesideTheSharedObject) {
  HMODULE lib = LoadLibraryA("w32testlib.dll");
  ASSERT_NE(lib, nullptr);
  // An exported function shows that the code itself was loaded, and not only its messages as with
  // a bare catalog.
  EXPECT_NE(GetProcAddress(lib, "fixture_answer"), nullptr);
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>("an insert"), 3};
  char buffer[260];
  DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, lib, 100,
      0x409, buffer, sizeof buffer, reinterpret_cast<va_list *>(args));
  EXPECT_EQ(std::string(buffer, n), "Fixture message with an insert.\r\n");
  // Message 101 prints its insert as a number, so slot 0 now holds the value 3 and no longer an
  // address.
  args[0] = 3;
  n = FormatMessageA(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, lib, 101,
      0x409, buffer, sizeof buffer, reinterpret_cast<va_list *>(args));
  EXPECT_EQ(std::string(buffer, n), "Second 3 line\r\ncontinued here\r\n");
  FreeLibrary(lib);
}

// The engine's way: search "MG<language>.DLL" along a list, upper-case the
// answer with backslashes, load it and read a message in language 0x409.
TEST(MessageFormat, CatalogFoundByItsLibraryName) {
  const std::string dir = file_test::fresh_dir();
  std::filesystem::create_directories(dir + "/Msgs");
  // The folder is Msgs and the file mgenu.msg, while the search below asks for MSGS and MGENU.DLL,
  // so case and extension both have to be resolved.
  file_test::write_text(dir + "/Msgs/mgenu.msg", "142 Source view\n");
  char found[MAX_PATH];
  // The test stops here on failure, because FOUND would hold no name to work on.
  ASSERT_GT(SearchPathA((dir + "/MSGS").c_str(), "MGENU.DLL", nullptr,
                        sizeof found, found, nullptr),
            0u);
  std::string canonical = found;
  // The temporary folder's own name is upper-cased as well, so the load has to match each
  // component without regard to case. The unsigned char cast is needed because toupper is
  // undefined for negative values.
  for (char &c : canonical) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (c == '/')
      c = '\\';
  }
  HMODULE module = LoadLibraryA(canonical.c_str());
  ASSERT_NE(module, nullptr) << canonical;
  // Another spelling of the same catalog, here without an extension, must give the same handle. It
  // still counts as a second load.
  EXPECT_EQ(LoadLibraryA((dir + "/Msgs/MGENU").c_str()), module);
  char buffer[260];
  const DWORD n = FormatMessageA(
      FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module, 142,
      0x409, buffer, sizeof buffer, nullptr);
  EXPECT_EQ(std::string(buffer, n), "Source view\r\n");
  // A message library has no entries.
  SetLastError(0);
  EXPECT_EQ(GetProcAddress(module, "anything"), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
  // Two loads succeeded above, so two releases are needed.
  FreeLibrary(module);
  FreeLibrary(module);
}

// A loaded catalog whose file is deleted is not mistaken for a new file that
// the file system could give the same inode.
TEST(MessageFormat, DeletedCatalogIsNotANewFile) {
  const std::string dir = file_test::fresh_dir();
  file_test::write_text(dir + "/gone.msg", "1 Old text\n");
  HMODULE old_module = LoadLibraryA((dir + "/GONE.DLL").c_str());
  ASSERT_NE(old_module, nullptr);
  // The module stays loaded while its file goes away, which leaves the inode number free for
  // reuse.
  std::filesystem::remove(dir + "/gone.msg");
  // Many new files raise the chance that one of them receives the old inode number. Each must get
  // a handle of its own and its own text, never "Old text".
  for (int i = 0; i < 64; ++i) {
    const std::string name = "new" + std::to_string(i);
    file_test::write_text(dir + "/" + name + ".msg", "1 New text\n");
    HMODULE module = LoadLibraryA((dir + "/" + name + ".DLL").c_str());
    ASSERT_NE(module, nullptr) << name;
    EXPECT_NE(module, old_module) << name;
    char buffer[64];
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_IGNORE_INSERTS, module, 1,
        0x409, buffer, sizeof buffer, nullptr);
    EXPECT_EQ(std::string(buffer, n), "New text\r\n") << name;
    FreeLibrary(module);
  }
  // The old module is released only now, since it has to stay loaded throughout the loop for the
  // handle comparison to mean anything.
  FreeLibrary(old_module);
}

TEST(MessageFormat, SystemStringAndAllocatedTexts) {
  char *text = nullptr;
  // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument is the address of a pointer that the
  // call fills in. The size is then a minimum, and the caller frees the text with LocalFree.
  DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_ALLOCATE_BUFFER |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, ERROR_FILE_NOT_FOUND, 0,
                           reinterpret_cast<LPSTR>(&text), 0, nullptr);
  // More than two characters are required because the check below starts reading at n - 2.
  ASSERT_GT(n, 2u);
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::strlen(text), n);
  EXPECT_EQ(std::string(text + n - 2), "\r\n");
  EXPECT_EQ(LocalFree(text), nullptr);
  // Every error code this layer reports has a text.
  for (DWORD code :
       {ERROR_SHARING_VIOLATION, ERROR_MOD_NOT_FOUND, ERROR_PROC_NOT_FOUND,
        ERROR_NO_MORE_FILES, ERROR_ENVVAR_NOT_FOUND, ERROR_FILENAME_EXCED_RANGE,
        ERROR_MR_MID_NOT_FOUND, ERROR_DISK_FULL, ERROR_ALREADY_EXISTS}) {
    // Only the presence of a text is checked, not its wording.
    char buffer[260];
    EXPECT_GT(FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM |
                                 FORMAT_MESSAGE_IGNORE_INSERTS,
                             nullptr, code, 0, buffer, sizeof buffer, nullptr),
              0u)
        << code;
  }
  DWORD_PTR args[] = {reinterpret_cast<DWORD_PTR>("world")};
  // The source is the template itself, so number and language play no part. The '!' after %1 has
  // no closing partner and stays as text, and %0 ends the message, which leaves the 13 characters
  // of "Hello, world!".
  n = FormatMessageA(
      FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_ARGUMENT_ARRAY |
          FORMAT_MESSAGE_ALLOCATE_BUFFER,
      "Hello, %1!%0 ignored", 0, 0, reinterpret_cast<LPSTR>(&text), 64,
      reinterpret_cast<va_list *>(args));
  ASSERT_NE(text, nullptr);
  EXPECT_EQ(std::string(text, n), "Hello, world!");
  LocalFree(text);
}

} // namespace
