// Debuggee memory is outside input: no entry may read past its byte count, and every result
// stays within the documented ranges.
#include "cul/cul_buffer.hpp"
#include "cul/cul_list.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"
#include "idsl/x86_instruction.hpp"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Two pages, the second PROT_NONE: bytes placed to end right at the guard.
class Guarded_Window {
public:
  Guarded_Window() {
    page_ = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    void *p = mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
      throw std::runtime_error("mmap");
    base_ = static_cast<std::uint8_t *>(p);
    if (mprotect(base_ + page_, page_, PROT_NONE) != 0)
      throw std::runtime_error("mprotect");
  }
  ~Guarded_Window() { munmap(base_, 2 * page_); }
  std::uint8_t *place(const std::uint8_t *bytes, std::size_t n) {
    std::uint8_t *at = base_ + page_ - n;
    std::memcpy(at, bytes, n);
    return at;
  }

private:
  std::size_t page_;
  std::uint8_t *base_;
};

bool known_kind(std::uint32_t kind) { return kind <= 29 && kind != 20 && kind != 27; }

void check_one(Guarded_Window &guard, const std::uint8_t *src, std::uint32_t n, std::uint32_t mode,
               std::uint32_t address) {
  const std::uint8_t *bytes = guard.place(src, n);
  std::uint32_t length = 0, kind = 0, value = 0;
  char mnemonic[x86_mnemonic_text_size + 4], operands[x86_operand_text_size + 4],
      hex[x86_hex_text_size + 4];
  std::memset(mnemonic, '#', sizeof mnemonic);
  std::memset(operands, '#', sizeof operands);
  std::memset(hex, '#', sizeof hex);
  disassemble_instruction(bytes, n, address, mode, &length, &kind, &value, mnemonic, operands, hex);
  std::uint32_t l2 = 0, k2 = 0, v2 = 0;
  scan_instruction(bytes, n, address, mode, &l2, &k2, &v2);
  ASSERT_EQ(l2, length);
  ASSERT_EQ(k2, kind);
  ASSERT_EQ(v2, value);
  ASSERT_TRUE(known_kind(kind)) << kind;
  ASSERT_EQ(mnemonic[x86_mnemonic_text_size], '#');
  ASSERT_EQ(operands[x86_operand_text_size], '#');
  ASSERT_EQ(hex[x86_hex_text_size], '#');
  ASSERT_LE(std::strlen(mnemonic), 12u);
  ASSERT_LT(std::strlen(operands), 60u);
  if (n == 0) {
    ASSERT_EQ(length, 0u);
    ASSERT_EQ(kind, 14u);
    return;
  }
  ASSERT_GE(length, 1u);
  ASSERT_LE(length, 15u);
  ASSERT_LE(length, n);
  ASSERT_EQ(std::strlen(hex), 2 * length);
  if (kind == 14) {
    char expect[8];
    std::snprintf(expect, sizeof expect, "0x%02X", bytes[0]);
    ASSERT_STREQ(mnemonic, expect);
    ASSERT_EQ(length, 1u);
    ASSERT_STREQ(operands, "");
    ASSERT_EQ(value, 0u);
  }
  disassemble_bytes(bytes, n, address, mode, mnemonic, operands, hex, true);
  ASSERT_EQ(std::strlen(hex), 2 * length);

  X86_Instruction instruction(bytes, n, address, mode, false, static_cast<std::uint8_t>(n % 3));
  ASSERT_EQ(instruction.length(), length);
  ASSERT_EQ(instruction.kind(), kind);
  instruction.is_step_boundary();
  instruction.is_mov_ss();
  instruction.falls_through();

  // The buffer holds exactly the bytes (its end is where the sanitizer build watches).
  CUL_Buffer code(bytes, n);
  Unsigned_Bits start(address);
  static const Intel_Instruction_Set set;
  auto map = set.make_length_map(code, &start, 0, mode == 7 ? 2 : 1);
  ASSERT_EQ(map->length(), n);
  ASSERT_GE(map->count(), 1u);
  ASSERT_LE(map->count(), n);
  std::uint32_t status = 9;
  ASSERT_EQ(map->address_at(0, status).low_word(), address);
  if (map->count() > 1) {
    ASSERT_EQ(map->address_at(1, status).low_word(), address + length);
  } else {
    ASSERT_EQ(length, n);
  }
}

TEST(X86HostileInput, EveryOneAndTwoByteString) {
  Guarded_Window guard;
  for (std::uint32_t mode : {6u, 7u}) {
    for (int a = 0; a < 256; ++a) {
      std::uint8_t one[1] = {static_cast<std::uint8_t>(a)};
      check_one(guard, one, 1, mode, 0x401000);
      if (HasFatalFailure())
        return;
      for (int b = 0; b < 256; ++b) {
        std::uint8_t two[2] = {static_cast<std::uint8_t>(a), static_cast<std::uint8_t>(b)};
        check_one(guard, two, 2, mode, 0x401000);
        if (HasFatalFailure())
          return;
      }
    }
  }
}

// 10^6 windows in four seeded shards, so the test runner can spread them.
class X86HostileWindows : public testing::TestWithParam<int> {};

TEST_P(X86HostileWindows, SeededRandomWindows) {
  Guarded_Window guard;
  std::mt19937 rng(0x86 + GetParam());
  // Prefix-heavy bytes make long encodings likely.
  const std::uint8_t favourites[] = {0x66, 0x67, 0xF0, 0xF2, 0xF3, 0x26, 0x9B, 0x0F, 0x81,
                                     0x69, 0xC7, 0xF7, 0x84, 0x24, 0xD9, 0xDD, 0xFF, 0x8E};
  std::uint8_t window[16];
  for (int round = 0; round < 250000; ++round) {
    std::uint32_t n = rng() % 17;
    for (std::uint32_t i = 0; i < n; ++i)
      window[i] = (rng() & 3) == 0 ? favourites[rng() % sizeof favourites]
                                   : static_cast<std::uint8_t>(rng());
    check_one(guard, window, n, (round & 1) ? 7u : 6u, rng());
    if (HasFatalFailure())
      return;
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, X86HostileWindows, testing::Range(0, 4));

TEST(X86HostileInput, BlocksAndMapsOfRandomBytesStayInTheBuffer) {
  std::mt19937 rng(7);
  Intel_Instruction_Set set;
  for (int round = 0; round < 2000; ++round) {
    std::vector<std::uint8_t> bytes(rng() % 64);
    for (auto &b : bytes)
      b = static_cast<std::uint8_t>(rng());
    CUL_Buffer code(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    std::uint32_t offset = rng() % 70;
    CUL_Pointer_List<Instruction_Info> list;
    set.disassemble_block(list, code, nullptr, offset, static_cast<std::uint8_t>(round % 3), 0,
                          nullptr);
    std::uint32_t total = 0;
    for (std::uint32_t i = 0; i < list.count(); ++i) {
      total += list.at(i)->length();
      delete list.at(i);
    }
    auto map = set.make_length_map(code, nullptr, offset, static_cast<std::uint8_t>(round % 3));
    std::uint32_t expect =
        offset < bytes.size() ? static_cast<std::uint32_t>(bytes.size()) - offset : 0;
    ASSERT_EQ(total, expect);
    ASSERT_EQ(map->count(), list.count());
    ASSERT_EQ(map->length(), expect);
  }
}

} // namespace
