// The performance-data key and the test-only registry call log.
#include "win32/registry.h"
#include "win32/registry_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Byte i is i * 7 plus the number of the 256-byte block it lies in, cut to eight bits. Without the
// second term the bytes would repeat every 256; with it index 0 gives 0 and index 256 gives 1793,
// which is cut to 1, so data shifted by a whole block does not compare equal.
std::vector<BYTE> pattern(size_t size) {
  std::vector<BYTE> bytes(size);
  for (size_t i = 0; i < size; ++i)
    bytes[i] = static_cast<BYTE>(i * 7 + (i >> 8));
  return bytes;
}

TEST(PerformanceDataKey, ValuesKeptInTheTreeAndShortBuffersAskForMore) {
  const std::vector<BYTE> block = pattern(54000);
  ASSERT_EQ(RegSetValueExA(HKEY_PERFORMANCE_DATA, "230 232", 0, REG_BINARY, block.data(),
                           static_cast<DWORD>(block.size())),
            ERROR_SUCCESS);

  struct Case {
    DWORD size;
    LONG result;
  };
  // Well short, one byte short, exact and larger than the 54000 bytes stored: the limit lies
  // between 53999 and 54000.
  const Case cases[] = {{51200, ERROR_MORE_DATA},
                        {53999, ERROR_MORE_DATA},
                        {54000, ERROR_SUCCESS},
                        {54272, ERROR_SUCCESS}};
  for (const auto &c : cases) {
    std::vector<BYTE> buffer(c.size, 0xEE);
    // On entry size is the buffer's capacity; the call replaces it with the value's full size,
    // even when it fails with ERROR_MORE_DATA.
    DWORD size = c.size, type = 0;
    EXPECT_EQ(
        RegQueryValueExA(HKEY_PERFORMANCE_DATA, "230 232", nullptr, &type, buffer.data(), &size),
        c.result)
        << c.size;
    EXPECT_EQ(size, block.size()) << c.size;
    if (c.result == ERROR_MORE_DATA) {
      EXPECT_EQ(buffer, std::vector<BYTE>(c.size, 0xEE)) << "a short buffer stays untouched";
      continue;
    }
    EXPECT_EQ(type, REG_BINARY);
    // Reads 54000 bytes from buffer, which is in bounds only because the short cases have already
    // continued.
    EXPECT_TRUE(std::equal(block.begin(), block.end(), buffer.begin())) << c.size;
  }

  // A separate tree: the value is not under another root.
  DWORD size = 0;
  EXPECT_EQ(RegQueryValueExA(HKEY_LOCAL_MACHINE, "230 232", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  EXPECT_EQ(RegQueryValueExA(HKEY_PERFORMANCE_DATA, "2 4", nullptr, nullptr, nullptr, &size),
            ERROR_FILE_NOT_FOUND);
  // The predefined key needs no closing, and closing it does no harm.
  EXPECT_EQ(RegCloseKey(HKEY_PERFORMANCE_DATA), ERROR_SUCCESS);
  // Cleared so that the final size check can only pass through the query made after the close.
  size = 0;
  EXPECT_EQ(RegQueryValueExA(HKEY_PERFORMANCE_DATA, "230 232", nullptr, nullptr, nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, block.size());
}

TEST(RegistryLog, RecordsOpensQueriesAndClosesWhileStarted) {
  HKEY key = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, "Software\\Log\\Here", 0, nullptr, 0,
                            KEY_ALL_ACCESS, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  const DWORD value = 7;
  ASSERT_EQ(RegSetValueExA(key, "Seven", 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value),
                           sizeof value),
            ERROR_SUCCESS);
  RegCloseKey(key);

  RegQueryValueExA(HKEY_LOCAL_MACHINE, "before", nullptr, nullptr, nullptr, nullptr);
  win32::registry_log::start();
  // The key was created as "Software\\Log\\Here", so this open also relies on lookup ignoring
  // case.
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "software\\log\\here", 0, KEY_READ, &key),
            ERROR_SUCCESS);
  // Two bytes cannot hold the four-byte DWORD, so the first query must fail and still be logged.
  DWORD read = 0, size = 2;
  EXPECT_EQ(
      RegQueryValueExA(key, "seven", nullptr, nullptr, reinterpret_cast<BYTE *>(&read), &size),
      ERROR_MORE_DATA);
  EXPECT_EQ(RegQueryValueExA(key, "Seven", nullptr, nullptr, nullptr, &size), ERROR_SUCCESS);
  EXPECT_EQ(RegCloseKey(key), ERROR_SUCCESS);
  HKEY missing = nullptr;
  EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\None", 0, KEY_READ, &missing),
            ERROR_FILE_NOT_FOUND);
  win32::registry_log::stop();
  RegQueryValueExA(HKEY_LOCAL_MACHINE, "after", nullptr, nullptr, nullptr, nullptr);

  const auto entries = win32::registry_log::entries();
  // Two opens, two queries and one close; the "before" and "after" queries fall outside start and
  // stop. The assertion also guards the indexing below.
  ASSERT_EQ(entries.size(), 5u);
  EXPECT_EQ(entries[0].call, "RegOpenKeyExA");
  EXPECT_EQ(entries[0].key, "HKEY_LOCAL_MACHINE");
  EXPECT_EQ(entries[0].name, "software\\log\\here");
  EXPECT_EQ(entries[0].result, ERROR_SUCCESS);
  EXPECT_EQ(entries[1].call, "RegQueryValueExA");
  // The key path keeps the spelling used at creation, while the name keeps the caller's.
  EXPECT_EQ(entries[1].key, "HKEY_LOCAL_MACHINE/Software/Log/Here");
  EXPECT_EQ(entries[1].name, "seven");
  // The capacity passed in, not the size the call wrote back.
  EXPECT_EQ(entries[1].size, 2u);
  EXPECT_EQ(entries[1].result, ERROR_MORE_DATA);
  EXPECT_EQ(entries[2].size, std::nullopt); // no buffer given
  EXPECT_EQ(entries[2].result, ERROR_SUCCESS);
  EXPECT_EQ(entries[3].call, "RegCloseKey");
  EXPECT_EQ(entries[3].key, "HKEY_LOCAL_MACHINE/Software/Log/Here");
  EXPECT_EQ(entries[4].call, "RegOpenKeyExA");
  EXPECT_EQ(entries[4].result, ERROR_FILE_NOT_FOUND);

  win32::registry_log::start(); // starting again forgets the old entries
  EXPECT_TRUE(win32::registry_log::entries().empty());
  win32::registry_log::stop();
}

} // namespace
