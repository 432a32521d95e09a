// make_packets against a plain loop that writes the same big-endian words.
#include "codec/epdc_change_list.hpp"
#include "codec/epdc_stream_factory.hpp"
#include "codec/epdc_wire_stream.hpp"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

class Session : public EPDC_Stream_Factory {
public:
  std::unique_ptr<EPDC_Stream> make_stream(uint8_t kind, uint32_t length,
                                           const void *source) override {
    return std::make_unique<EPDC_Wire_Stream>(kind, length, source, 0x80);
  }
  uint32_t text_encoding() const override { return 0x80; }
};

// Items of SIZE bytes written as u32 words.
class Word_List : public EPDC_Change_List {
public:
  Word_List(EPDC_Stream_Factory *s, uint32_t count, uint32_t size)
      : EPDC_Change_List(s, 2), size(size) {
    for (uint32_t i = 0; i < count; ++i)
      count_item();
  }
  void write_item(EPDC_Stream &stream, uint32_t index) override {
    for (uint32_t b = 0; b < size; b += 4)
      stream.put_u32(index + b);
  }
  uint32_t item_size(uint32_t) override { return size; }
  uint32_t size;
};

void make_packets(benchmark::State &state) {
  Session session;
  auto count = uint32_t(state.range(0));
  auto size = uint32_t(state.range(1));
  for (auto _ : state) {
    Word_List list(&session, count, size);
    CUL_Pointer_List<EPDC_Stream> packets;
    list.make_packets(packets);
    for (uint32_t i = 0; i < packets.count(); ++i)
      std::unique_ptr<EPDC_Stream>{packets.at(i)};
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * count * size);
}

void plain_loop(benchmark::State &state) {
  auto count = uint32_t(state.range(0));
  auto size = uint32_t(state.range(1));
  for (auto _ : state) {
    std::vector<uint8_t> buffer(size_t(count) * (size + 4) + 20);
    uint8_t *p = buffer.data();
    auto put = [&p](uint32_t v) {
      v = __builtin_bswap32(v);
      __builtin_memcpy(p, &v, 4);
      p += 4;
    };
    for (uint32_t i = 0; i < 5; ++i)
      put(i);
    for (uint32_t i = 0; i < count; ++i)
      put(i);
    for (uint32_t i = count; i-- > 0;)
      for (uint32_t b = 0; b < size; b += 4)
        put(i + b);
    benchmark::DoNotOptimize(buffer.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * count * size);
}

} // namespace

BENCHMARK(make_packets)->Args({20000, 40})->Args({40000, 40})->Args({200, 2000});
BENCHMARK(plain_loop)->Args({20000, 40})->Args({40000, 40})->Args({200, 2000});
BENCHMARK_MAIN();
