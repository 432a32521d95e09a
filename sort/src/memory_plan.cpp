#include "engine.h"

#include <algorithm>
#include <cstdio>
#include <sys/stat.h>
#include <thread>

namespace vlqn {
namespace {

// Inputs of fewer bytes are read and written without the reader and writer threads.
constexpr uint64_t kSmallInput = 8u << 20;

uint32_t roundUp(uint64_t value, uint64_t unit) {
  return static_cast<uint32_t>((value + unit - 1) / unit * unit);
}

// The total size of the inputs; false when it cannot be determined.
int SumAllInputFiles(SortContext &context, bool *known) {
  SortSpecification &spec = context.spec;
  SortWorkArea &work = context.work;
  *known = spec.input_exit == nullptr;
  uint64_t total = 0;
  work.input_streams.resize(spec.inputs.size(), invalidHandle());
  for (size_t index = 0; index < spec.inputs.size(); ++index) {
    FileRecord &input = spec.inputs[index];
    if (input.kind == 1) {
      total += static_cast<uint64_t>(std::max(input.buffer->length, 0));
    } else if (input.kind == 2) {
      struct stat st;
      if (::fstat(0, &st) == 0 && S_ISREG(st.st_mode))
        total += static_cast<uint64_t>(st.st_size);
      else
        *known = false;
    } else {
      FileHandle &stream = work.input_streams[index];
      if (stream != invalidHandle()) {
        *known = false; // opened by a plan before, and not read yet
        continue;
      }
      uint64_t size = 0;
      bool size_known = false;
      uint32_t code = 0;
      int rc = inputSize(input.name, &size, &size_known, &stream, &code);
      if (rc != 0) {
        if (spec.callback != nullptr) {
          VlqnEventBlock block{static_cast<intptr_t>(code),
                               reinterpret_cast<intptr_t>(input.name.c_str()), input.position, 0,
                               spec.user_word};
          spec.callback(&block);
        }
        return rc;
      }
      total += size;
      *known = *known && size_known;
    }
  }
  if (spec.y > 0) {
    total = static_cast<uint64_t>(spec.y);
    *known = true;
  }
  work.input_size = total;
  work.input_size_known = *known;
  return 0;
}

// The key makers' batches, two a thread, planned out of a quarter of T2 at most: a batch's
// text, its records by the bound of a record of a line of LENGTH bytes, (LENGTH + 8) PER_BYTE
// + G, its tables of lines, and each thread's scratch key (RMAX).
void planKeyMakers(SortContext &context, uint32_t per_byte, uint64_t rmax) {
  SortWorkArea &w = context.work;
  w.key_makers = w.batch_text = w.batch_lines = 0;
  w.batch_records = w.key_maker_bytes = 0;
  uint64_t threads = context.spec.main_function == kSort ? keyMakerThreads(context) : 0;
  if (threads == 0)
    return;
  constexpr uint64_t kLargestText = 65536, kSmallestText = 1024;
  constexpr uint64_t kLineBytes = 16; // lines of fewer bytes on average end a batch early
  const uint64_t L = static_cast<uint64_t>(context.spec.max_record_length);
  const uint64_t F = per_byte, G = w.G;
  // A batch of X bytes of text in at most N = X / 16 lines, the last of which may pass X:
  // text X + L + 2, records F X + (8 F + G) N + RMAX, tables 12 (N + 1).
  auto batchBytes = [&](uint64_t X) {
    uint64_t N = X / kLineBytes;
    return X + L + 2 + F * X + (8 * F + G) * N + rmax + 12 * (N + 1);
  };
  uint64_t share = w.T2 / 4;
  if (share <= threads * rmax)
    return;
  uint64_t batch = (share - threads * rmax) / (2 * threads);
  uint64_t fixed = batchBytes(0);
  if (batch <= fixed)
    return;
  uint64_t X = (batch - fixed) * kLineBytes / (kLineBytes * (1 + F) + 8 * F + G + 12);
  X = std::min(X, kLargestText);
  if (X < kSmallestText)
    return; // batches this small are not worth a thread's cost
  uint64_t N = X / kLineBytes;
  w.key_makers = static_cast<uint32_t>(threads);
  w.batch_text = static_cast<uint32_t>(X);
  w.batch_lines = static_cast<uint32_t>(N);
  w.batch_records = F * X + (8 * F + G) * N + rmax;
  w.key_maker_bytes = 2 * threads * batchBytes(X) + threads * rmax;
}

} // namespace

size_t keyMakerThreads(const SortContext &context) {
  const SortSpecification &spec = context.spec;
  if (spec.file_format != 0 || spec.input_exit != nullptr || !spec.conditions.empty() ||
      !spec.reformat.empty())
    return 0;
  // A record of a whole line costs a copy of it: the threads would cost more than they save.
  if (wholeLineTextKey(context))
    return 0;
  return helperThreads(context);
}

size_t helperThreads(const SortContext &context) {
  size_t cores = context.work.cores != 0 ? context.work.cores
                                         : std::max(1u, std::thread::hardware_concurrency());
  size_t threads = std::min<size_t>(cores / 2, 4);
  return threads >= 2 ? threads : 0;
}

int MemManageInit(SortContext &context) {
  traceEnter("MemManageInit");
  SortSpecification &spec = context.spec;
  SortWorkArea &w = context.work;
  bool known = false;
  int rc = SumAllInputFiles(context, &known);
  if (rc != 0) {
    traceReturn();
    return rc;
  }
  uint32_t K = static_cast<uint32_t>(spec.keys.size());
  uint32_t L = static_cast<uint32_t>(spec.max_record_length);
  int main = spec.main_function;
  uint32_t ranges = 0, constants = 0;
  for (const auto &item : spec.reformat) {
    if (item.kind == 0)
      ++ranges;
    else
      constants += static_cast<uint32_t>(item.constant.bytes.size());
  }
  uint32_t F = main == kCopy ? 0 : 2 * K;
  if (spec.reformat.empty() && main != kCheck)
    F += 1;
  uint32_t Fx = static_cast<uint32_t>(spec.expansion);
  if (spec.multibyte && main != kCopy)
    F = 2 * Fx + 1;
  F += ranges;
  uint32_t G = 0;
  if (main != kCopy) {
    G = 2 * K + 20 + constants;
    if (main == kMerge)
      G += 4;
    if (spec.file_format == 1)
      G += 4;
    for (const auto &key : spec.keys)
      if (key.type >= kFixed && key.type <= kExttns) {
        G += 2;
        break;
      }
  }
  w.F = F;
  w.G = G;
  uint64_t rmax = static_cast<uint64_t>(L + 8) * F + G;
  if (spec.multibyte)
    rmax = std::max<uint64_t>(rmax, 2ull * (L + 8) * Fx + G);
  w.Rmax = static_cast<uint32_t>(rmax);
  w.T2 = std::max<uint32_t>(w.T2, 1048576);
  if (spec.memlim != -1 && w.T2 > static_cast<uint32_t>(spec.memlim) * 1048576u)
    w.T2 = static_cast<uint32_t>(spec.memlim) * 1048576u;
  uint64_t N = 0, X = 0;
  if (known) {
    uint64_t K16 = 16ull * K + L;
    N = L == 0 ? 0 : w.input_size / L;
    X = K16 * N;
    if (20ull * w.T2 < X)
      w.T1 = w.T2;
    else if (X < 1048576)
      w.T1 = static_cast<uint32_t>(std::max<uint64_t>(w.Bmin, X));
    else if (X / 20 < 1048576)
      w.T1 = 1048576;
    else
      w.T1 = static_cast<uint32_t>(K16 + 8 * (N / 20) + X / 20);
  } else if (spec.memory_callback != nullptr) {
    spec.memory_callback(&w, &w.T2);
  } else {
    w.T1 = w.T2;
  }
  if (spec.trace) {
    char line[256];
    traceWrite("\r\n    Memory Management calculated parameters:\r\n");
    if (known) {
      std::snprintf(line, sizeof line, "       Input Size=%llu\r\n",
                    static_cast<unsigned long long>(w.input_size));
      traceWrite(line);
      std::snprintf(line, sizeof line, "       Total records=%llu\r\n",
                    static_cast<unsigned long long>(N));
      traceWrite(line);
      std::snprintf(line, sizeof line, "       Extracted Input Size =%llu\r\n",
                    static_cast<unsigned long long>(X));
      traceWrite(line);
    } else {
      traceWrite("       Input size cannot be determined\r\n");
    }
    std::snprintf(line, sizeof line, "       T1=%u\r\n", w.T1);
    traceWrite(line);
    std::snprintf(line, sizeof line, "       T2=%u\r\n", w.T2);
    traceWrite(line);
  }
  planKeyMakers(context, spec.multibyte ? std::max(F, 2 * Fx) : F, rmax);
  // A small input is read, sorted and written on the sort's thread: handing its few blocks
  // and runs to other threads would cost more waits, on a busy machine, than their work.
  w.helper_threads = !(known && w.input_size < kSmallInput);
  if (!w.helper_threads)
    spec.read_ahead = spec.output_writer = false;
  // The sort areas and blocks of the input phase share what its key makers leave.
  const int64_t T2 = static_cast<int64_t>(w.T2 - w.key_maker_bytes);
  int64_t E = spec.input_exit != nullptr ? 1 : 0;
  int64_t S = static_cast<int64_t>(spec.inputs.size());
  int64_t D = main == kMerge ? (w.Nb + E + 2) * S + 2 : E + 4 * w.Nb + 2;
  if (D < 1)
    D = 1;
  int64_t B = std::min<int64_t>(T2 / D, static_cast<int64_t>(w.T1) / w.Nb);
  w.W = roundUp(std::max<uint64_t>(static_cast<uint64_t>(B) * w.Nb, 2 * rmax), 4);
  switch (main) {
  case kMerge:
    w.Bin = roundUp(std::max<uint64_t>({static_cast<uint64_t>(w.Nb) * B, w.Bmin, rmax}), 4);
    w.Bout = w.Bblk = w.Bin / w.Nb;
    break;
  case kCheck:
    w.Bin = w.Bmin;
    w.Bout = w.Bblk = w.W / w.Nb;
    w.W = roundUp(2 * rmax, 8);
    break;
  default:
    w.Bin = w.Bmin;
    w.Bout = w.Bblk = w.W / w.Nb;
    break;
  }
  if (spec.file_format == 1 && spec.record_format == 0 && spec.prefix_or_length > 0)
    w.Bblk = roundUp(w.Bblk, static_cast<uint64_t>(spec.prefix_or_length));
  else
    w.Bblk = roundUp(w.Bblk, 4);
  int64_t nr = (static_cast<int64_t>(w.T2) - (2 + E) * static_cast<int64_t>(w.Bblk) -
                2 * static_cast<int64_t>(w.W)) /
               static_cast<int64_t>(w.W);
  w.Nr = static_cast<uint32_t>(std::max<int64_t>(nr, 1));
  traceReturn();
  return 0;
}

} // namespace vlqn
