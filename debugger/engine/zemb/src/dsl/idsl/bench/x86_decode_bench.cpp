// Decoder speed on real code (the i386 libstdc++ .text, or the ELF file given as argument)
// against LLVM's disassembler, and length map lookups against a vector of start offsets.
#include "corpus_support.hpp"

#include "cul/cul_buffer.hpp"
#include "idsl/instruction_length_map.hpp"
#include "idsl/intel_instruction_set.hpp"
#include "idsl/x86_decoder.hpp"

#include <benchmark/benchmark.h>
#include <llvm-c/Disassembler.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <random>
#include <string>
#include <vector>

extern "C" void LLVMInitializeX86TargetInfo();
extern "C" void LLVMInitializeX86TargetMC();
extern "C" void LLVMInitializeX86Disassembler();

namespace {

using Context = std::unique_ptr<void, void (*)(LLVMDisasmContextRef)>;

Context make_llvm_context() {
  Context ctx(LLVMCreateDisasm("i386-unknown-unknown", nullptr, 0, nullptr, nullptr),
              LLVMDisasmDispose);
  // Given together, the hex option is lost when the printer changes.
  LLVMSetDisasmOptions(ctx.get(), LLVMDisassembler_Option_AsmPrinterVariant);
  LLVMSetDisasmOptions(ctx.get(), LLVMDisassembler_Option_PrintImmHex);
  return ctx;
}

struct Corpus {
  std::uint32_t address = 0;
  std::uint32_t size = 0;
  std::vector<std::uint8_t> padded;  // the bytes and 16 zero bytes, so every window is whole
  std::vector<std::uint32_t> starts; // instruction starts (offsets) by LLVM
  double rejected_share = 0;         // share of the starts our decoder calls invalid
};

Corpus &corpus() {
  static Corpus c;
  return c;
}

unsigned llvm_decode(LLVMDisasmContextRef ctx, const std::uint8_t *window, std::uint32_t pc,
                     char *text, std::size_t room) {
  return static_cast<unsigned>(
      LLVMDisasmInstruction(ctx, const_cast<std::uint8_t *>(window), 16, pc, text, room));
}

void load_corpus(const std::string &path) {
  Corpus &c = corpus();
  idsl_test::Text_Section t = idsl_test::load_text_bytes(path);
  c.address = t.address;
  c.size = static_cast<std::uint32_t>(t.bytes.size());
  c.padded = std::move(t.bytes);
  c.padded.resize(c.size + 16, 0);
  // LLVM fixes the starts; a lone lock or wait is joined to the instruction it prefixes.
  Context ctx = make_llvm_context();
  char text[256];
  for (std::uint32_t at = 0; at < c.size;) {
    c.starts.push_back(at);
    unsigned n = llvm_decode(ctx.get(), &c.padded[at], c.address + at, text, sizeof text);
    if (n == 1 && at + 1 < c.size &&
        (std::strcmp(text, "\tlock") == 0 || std::strcmp(text, "\twait") == 0)) {
      unsigned next =
          llvm_decode(ctx.get(), &c.padded[at + 1], c.address + at + 1, text, sizeof text);
      n += next;
    }
    at += std::max(n, 1u);
  }
  std::size_t rejected = 0;
  for (std::uint32_t at : c.starts) {
    std::uint32_t length = 0, kind = 0, value = 0;
    scan_instruction(&c.padded[at], 16, c.address + at, 7, &length, &kind, &value);
    rejected += kind == kind_invalid;
  }
  c.rejected_share = static_cast<double>(rejected) / static_cast<double>(c.starts.size());
}

void set_counts(benchmark::State &state) {
  const Corpus &c = corpus();
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(c.starts.size()));
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}

void BM_llvm(benchmark::State &state) {
  const Corpus &c = corpus();
  Context ctx = make_llvm_context();
  char text[256];
  for (auto _ : state) {
    for (std::uint32_t at : c.starts) {
      unsigned n = llvm_decode(ctx.get(), &c.padded[at], c.address + at, text, sizeof text);
      benchmark::DoNotOptimize(n);
      benchmark::DoNotOptimize(text);
    }
  }
  set_counts(state);
}

void BM_disassemble_instruction(benchmark::State &state) {
  const Corpus &c = corpus();
  char mnemonic[x86_mnemonic_text_size], operands[x86_operand_text_size], hex[x86_hex_text_size];
  for (auto _ : state) {
    for (std::uint32_t at : c.starts) {
      std::uint32_t length = 0, kind = 0, value = 0;
      disassemble_instruction(&c.padded[at], 16, c.address + at, 7, &length, &kind, &value,
                              mnemonic, operands, hex);
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(operands);
    }
  }
  set_counts(state);
}

void BM_scan_instruction(benchmark::State &state) {
  const Corpus &c = corpus();
  for (auto _ : state) {
    for (std::uint32_t at : c.starts) {
      std::uint32_t length = 0, kind = 0, value = 0;
      scan_instruction(&c.padded[at], 16, c.address + at, 7, &length, &kind, &value);
      benchmark::DoNotOptimize(length);
      benchmark::DoNotOptimize(kind);
      benchmark::DoNotOptimize(value);
    }
  }
  set_counts(state);
  state.counters["rejected_share"] = c.rejected_share;
}

void BM_make_length_map(benchmark::State &state) {
  const Corpus &c = corpus();
  Intel_Instruction_Set set;
  CUL_Buffer code(c.padded.data(), c.size);
  Unsigned_Bits start(c.address);
  std::uint32_t count = 0;
  for (auto _ : state) {
    auto map = set.make_length_map(code, &start, 0, 0);
    count = map->count();
    benchmark::DoNotOptimize(count);
  }
  state.SetItemsProcessed(state.iterations() * count);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(c.size));
}

// Random instruction numbers for the lookups, the same for both kinds of index.
std::vector<std::uint32_t> random_indices(std::uint32_t count) {
  std::mt19937 rng(42);
  std::vector<std::uint32_t> out(4096);
  for (auto &i : out)
    i = rng() % count;
  return out;
}

void BM_length_map_lookup(benchmark::State &state) {
  const Corpus &c = corpus();
  CUL_Buffer code(c.padded.data(), c.size);
  Unsigned_Bits start(c.address);
  Instruction_Length_Map map(code, 0, &start, 0);
  auto indices = random_indices(map.count());
  for (auto _ : state) {
    for (std::uint32_t i : indices) {
      std::uint32_t status = 0;
      Unsigned_Bits a = map.address_at(i, status);
      std::uint32_t back = map.index_of(Unsigned_Bits(a.low_word() + 1), status);
      benchmark::DoNotOptimize(back);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
  state.counters["bytes_per_instruction"] =
      4.0 * (map.checkpoint_count() + map.word_count()) / map.count();
}

void BM_start_vector_lookup(benchmark::State &state) {
  const Corpus &c = corpus();
  std::vector<std::uint32_t> offsets;
  for (std::uint32_t at = 0; at < c.size;) {
    offsets.push_back(at);
    std::uint32_t length = 0, kind = 0, value = 0;
    scan_instruction(&c.padded[at], c.size - at, c.address + at, 7, &length, &kind, &value);
    at += length;
  }
  auto indices = random_indices(static_cast<std::uint32_t>(offsets.size()));
  for (auto _ : state) {
    for (std::uint32_t i : indices) {
      std::uint32_t a = c.address + offsets[i];
      std::uint32_t wanted = a + 1 - c.address;
      auto back = std::upper_bound(offsets.begin(), offsets.end(), wanted) - offsets.begin() - 1;
      benchmark::DoNotOptimize(back);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(indices.size()));
  state.counters["bytes_per_instruction"] = static_cast<double>(sizeof(std::uint32_t));
}

} // namespace

BENCHMARK(BM_llvm)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_disassemble_instruction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_scan_instruction)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_make_length_map)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_length_map_lookup);
BENCHMARK(BM_start_vector_lookup);

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  // What the benchmark library left: at most the corpus file.
  if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
    std::fprintf(
        stderr, "x86_decode_bench: %s %s\nusage: x86_decode_bench [--benchmark_...] [ELF]\n",
        argv[argc - 1][0] == '-' ? "unknown option" : "unexpected argument", argv[argc - 1]);
    return 2;
  }
  std::string path = argc > 1 ? argv[1] : idsl_test::libstdcxx_path;
  if (::access(path.c_str(), R_OK) != 0) {
    std::fprintf(stderr, "x86_decode_bench: cannot read %s: %s\n", path.c_str(),
                 std::strerror(errno));
    return 1;
  }
  LLVMInitializeX86TargetInfo();
  LLVMInitializeX86TargetMC();
  LLVMInitializeX86Disassembler();
  try {
    load_corpus(path);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "x86_decode_bench: %s\n", e.what());
    return 1;
  }
  benchmark::AddCustomContext("corpus", path);
  benchmark::AddCustomContext("instructions", std::to_string(corpus().starts.size()));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
