// Differential sweep: every opcode, ModRM and SIB form under common prefix sets, in 32- and
// 16-bit code; wherever our decoder says valid, LLVM must agree under the comparison rules.
#include "llvm_reference.hpp"

#include "x86_decoder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace idsl_test;

namespace {

const std::vector<std::vector<std::uint8_t>> prefix_sets = {
    {},     {0x66}, {0x67}, {0x66, 0x67}, {0x26}, {0x2E}, {0x36},       {0x3E},
    {0x64}, {0x65}, {0xF0}, {0xF2},       {0xF3}, {0x9B}, {0xF0, 0x66}, {0xF3, 0x66}};
const std::uint8_t sib_values[] = {0x00, 0x24, 0x25, 0x44, 0x65, 0x8D, 0xE4, 0xFF};
const std::uint8_t positive_tail[] = {0x12, 0x34, 0x56, 0x78, 0x11, 0x22, 0x33, 0x44,
                                      0x55, 0x66, 0x77, 0x10, 0x20, 0x30, 0x40, 0x50};
const std::uint8_t negative_tail[] = {0x9A, 0xBC, 0xDE, 0xF0, 0x88, 0x99, 0xAA, 0xBB,
                                      0xCC, 0xDD, 0xEE, 0xFF, 0x80, 0x90, 0xA0, 0xB0};

struct Totals {
  std::uint64_t decodes = 0, valid = 0, failures = 0;
  std::vector<std::string> first;
};

void sweep(bool code32, const std::vector<std::uint8_t> &prefixes, Llvm_Disassembler &llvm,
           Totals &totals) {
  std::uint64_t decodes = 0, valid = 0, failures = 0;
  std::vector<std::string> first;
  int reported_op = -1;
  bool addr32 = code32 != (std::find(prefixes.begin(), prefixes.end(), 0x67) != prefixes.end());
  for (int two = 0; two < 2; ++two) {
    for (int op = 0; op < 256; ++op) {
      std::uint8_t head[8];
      std::size_t h = 0;
      for (auto p : prefixes)
        head[h++] = p;
      if (two)
        head[h++] = 0x0F;
      head[h++] = static_cast<std::uint8_t>(op);
      bool independent_of_modrm = false;
      for (int modrm = 0; modrm < 256; ++modrm) {
        bool sib = addr32 && (modrm >> 6) != 3 && (modrm & 7) == 4;
        int sib_count = sib ? static_cast<int>(sizeof sib_values) : 1;
        for (int s = 0; s < sib_count; ++s) {
          for (int tail = 0; tail < 2; ++tail) {
            std::uint8_t w[16];
            std::memcpy(w, head, h);
            std::size_t n = h;
            w[n++] = static_cast<std::uint8_t>(modrm);
            if (sib)
              w[n++] = sib_values[s];
            const std::uint8_t *t = tail ? negative_tail : positive_tail;
            std::memcpy(w + n, t, 16 - n);
            ++decodes;
            Our_Decode ours = decode_ours(w, 16, 0x401000, code32);
            if (ours.kind == kind_invalid)
              continue;
            independent_of_modrm = ours.length <= h;
            ++valid;
            if (auto why = compare_with_llvm(w, 0x401000, code32, ours, llvm)) {
              ++failures;
              if (first.size() < 400 && reported_op != two * 256 + op) {
                reported_op = two * 256 + op;
                first.push_back((code32 ? "32: " : "16: ") + *why);
              }
            }
          }
        }
        // A valid instruction that ends before the ModRM position does not depend on it.
        if (independent_of_modrm)
          break;
      }
    }
  }
  totals.decodes += decodes;
  totals.valid += valid;
  totals.failures += failures;
  for (auto &f : first)
    if (totals.first.size() < 200)
      totals.first.push_back(f);
}

struct Job {
  bool code32;
  std::size_t prefixes;
};

std::vector<Job> all_jobs() {
  std::vector<Job> jobs;
  for (bool code32 : {true, false})
    for (std::size_t p = 0; p < prefix_sets.size(); ++p)
      jobs.push_back({code32, p});
  return jobs;
}

std::string job_name(const testing::TestParamInfo<Job> &info) {
  std::string name = info.param.code32 ? "code32" : "code16";
  const auto &prefixes = prefix_sets[info.param.prefixes];
  if (prefixes.empty())
    name += "_none";
  char two[4];
  for (auto p : prefixes) {
    std::snprintf(two, sizeof two, "%02X", p);
    name += std::string("_") + two;
  }
  return name;
}

// One test per mode and prefix set, so the test runner spreads the sweep over its jobs.
class X86LlvmSweep : public testing::TestWithParam<Job> {};

TEST_P(X86LlvmSweep, AgreesWithLlvmWhereverOursIsValid) {
  Llvm_Disassembler llvm(GetParam().code32);
  Totals totals;
  sweep(GetParam().code32, prefix_sets[GetParam().prefixes], llvm, totals);
  std::string listing;
  for (auto &f : totals.first)
    listing += f + "\n";
  EXPECT_EQ(totals.failures, 0u) << listing;
  // The sweep must have exercised valid encodings: a substantial share of them unless a
  // repeat, lock or wait prefix leaves only a few instructions.
  EXPECT_GT(totals.valid, 0u);
  bool few_valid_by_design = false;
  for (auto p : prefix_sets[GetParam().prefixes])
    few_valid_by_design |= p == 0xF0 || p == 0xF2 || p == 0xF3 || p == 0x9B;
  if (!few_valid_by_design) {
    EXPECT_GT(totals.valid, totals.decodes / 8);
  }
  RecordProperty("decodes", std::to_string(totals.decodes));
  RecordProperty("valid", std::to_string(totals.valid));
}

INSTANTIATE_TEST_SUITE_P(Prefixes, X86LlvmSweep, testing::ValuesIn(all_jobs()), job_name);

} // namespace
