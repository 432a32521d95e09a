#include "engine.h"

#include <algorithm>
#include <random>

namespace vlqn {
namespace {

// Keys always differ before either ends (the sequence word), so no length test is needed.
inline uint32_t word(const uint8_t *base, uint32_t pointer, size_t w) {
  uint32_t v;
  std::memcpy(&v, base + pointer + 8 + 4 * w, 4);
  return v;
}

inline bool less(const uint8_t *base, uint32_t a, uint32_t b, size_t w) {
  for (;; ++w) {
    uint32_t x = word(base, a, w), y = word(base, b, w);
    if (x != y)
      return x < y;
    if (8 + 4 * (w + 1) >= 8 + keyLength(base + a))
      return false;
  }
}

inline void order2(uint32_t *p, const uint8_t *base, size_t w) {
  if (less(base, p[1], p[0], w))
    std::swap(p[0], p[1]);
}

inline void order3(uint32_t *p, const uint8_t *base, size_t w) {
  order2(p, base, w);
  if (less(base, p[2], p[1], w)) {
    std::swap(p[1], p[2]);
    order2(p, base, w);
  }
}

void insertionSort(uint32_t *first, size_t n, const uint8_t *base, size_t w) {
  for (size_t i = 1; i < n; ++i) {
    uint32_t v = first[i];
    size_t j = i;
    while (j > 0 && less(base, v, first[j - 1], w)) {
      first[j] = first[j - 1];
      --j;
    }
    first[j] = v;
  }
}

// Splits A[0 .. N) (N above 2) around a median-of-three pivot held aside (hole method);
// answers the pivot's place.
size_t partition(uint32_t *a, size_t n, const uint8_t *base, size_t w) {
  size_t m = n / 2;
  if (less(base, a[m], a[0], w))
    std::swap(a[m], a[0]);
  if (less(base, a[n - 1], a[0], w))
    std::swap(a[n - 1], a[0]);
  if (less(base, a[n - 1], a[m], w))
    std::swap(a[n - 1], a[m]);
  std::swap(a[0], a[m]);
  uint32_t pivot = a[0];
  size_t lo = 0, hi = n - 1;
  while (lo < hi) {
    while (lo < hi && !less(base, a[hi], pivot, w))
      --hi;
    a[lo] = a[hi];
    while (lo < hi && !less(base, pivot, a[lo], w))
      ++lo;
    a[hi] = a[lo];
  }
  a[lo] = pivot;
  return lo;
}

// Quicksort with a median-of-three pivot held aside (hole method); the larger side is
// pushed, so the pending stack stays logarithmic.
void QuickSortKeys(uint32_t *first, size_t n, const uint8_t *base, size_t w) {
  struct Range {
    uint32_t *first;
    size_t n;
  };
  std::vector<Range> stack;
  stack.push_back({first, n});
  while (!stack.empty()) {
    Range r = stack.back();
    stack.pop_back();
    while (r.n > 16) {
      uint32_t *a = r.first;
      size_t lo = partition(a, r.n, base, w);
      Range left{a, lo};
      Range right{a + lo + 1, r.n - lo - 1};
      if (left.n > right.n) {
        stack.push_back(left);
        r = right;
      } else {
        stack.push_back(right);
        r = left;
      }
    }
    if (r.n > 1)
      insertionSort(r.first, r.n, base, w);
  }
}

// The largest range one distribution pass takes.
constexpr size_t kDistributed = 32768;

struct Pass {
  uint32_t *first;
  size_t n;
  size_t w;
};

void sortGroup(uint32_t *first, size_t n, const uint8_t *base, size_t w,
               std::vector<Pass> &passes) {
  if (n <= 1)
    return;
  if (n == 2) {
    order2(first, base, w);
  } else if (n == 3) {
    order3(first, base, w);
  } else if (n >= 256) {
    passes.push_back({first, n, w});
  } else {
    QuickSortKeys(first, n, base, w);
  }
}

// One distribution pass over the current key word of a range.
// Work space of one distribution sort, reused by every pass.
struct DistributionSpace {
  std::vector<uint32_t> scratch;
  std::vector<uint32_t> starts;
  std::vector<uint32_t> cursors;
};

void DistributeBucket(const Pass &pass, const uint8_t *base, std::minstd_rand &random,
                      std::vector<Pass> &passes, DistributionSpace &space) {
  std::vector<uint32_t> &scratch = space.scratch;
  uint32_t *p = pass.first;
  size_t n = pass.n;
  size_t w = pass.w;
  // Every key of the range may already have ended: a range that reached its sequence word
  // is ordered by it.
  constexpr size_t kSamples = 97;
  uint32_t samples[kSamples];
  for (size_t s = 0; s < kSamples; ++s)
    samples[s] = word(base, p[random() % n], w);
  std::sort(samples, samples + kSamples);
  uint32_t low = samples[0], high = samples[kSamples - 1];
  size_t best = 1, run = 1;
  uint32_t dominant = samples[0];
  for (size_t s = 1; s < kSamples; ++s) {
    run = samples[s] == samples[s - 1] ? run + 1 : 1;
    if (run > best) {
      best = run;
      dominant = samples[s];
    }
  }
  scratch.resize(std::max(scratch.size(), n));
  if (best > kSamples / 2) {
    // Below, equal to and above the dominant value.
    size_t below = 0, equal = 0;
    for (size_t i = 0; i < n; ++i) {
      uint32_t v = word(base, p[i], w);
      below += v < dominant;
      equal += v == dominant;
    }
    size_t at[3] = {0, below, below + equal};
    for (size_t i = 0; i < n; ++i) {
      uint32_t v = word(base, p[i], w);
      int g = v < dominant ? 0 : v == dominant ? 1 : 2;
      scratch[at[g]++] = p[i];
    }
    std::copy(scratch.begin(), scratch.begin() + static_cast<long>(n), p);
    sortGroup(p, below, base, w, passes);
    bool last_word = 8 + 4 * (w + 1) >= 8 + keyLength(base + p[below]);
    if (equal > 1 && !last_word)
      sortGroup(p + below, equal, base, w + 1, passes);
    sortGroup(p + below + equal, n - below - equal, base, w, passes);
    return;
  }
  // Buckets over the sampled range; values outside go to the two outer buckets.
  uint64_t span = static_cast<uint64_t>(high) - low + 1;
  size_t wanted = std::max<size_t>(16, n / 2);
  int shift = 0;
  while ((span >> shift) > wanted)
    ++shift;
  size_t regular = static_cast<size_t>((span - 1) >> shift) + 1;
  size_t buckets = regular + 2; // [0] below low, [regular + 1] above high
  std::vector<uint32_t> &count = space.starts;
  count.assign(buckets + 1, 0);
  auto bucketOf = [&](uint32_t v) -> size_t {
    if (v < low)
      return 0;
    if (v > high)
      return regular + 1;
    return 1 + static_cast<size_t>((static_cast<uint64_t>(v) - low) >> shift);
  };
  for (size_t i = 0; i < n; ++i)
    ++count[bucketOf(word(base, p[i], w)) + 1];
  for (size_t b = 1; b <= buckets; ++b)
    count[b] += count[b - 1];
  std::vector<uint32_t> &at = space.cursors;
  at.assign(count.begin(), count.end() - 1);
  for (size_t i = 0; i < n; ++i)
    scratch[at[bucketOf(word(base, p[i], w))]++] = p[i];
  std::copy(scratch.begin(), scratch.begin() + static_cast<long>(n), p);
  for (size_t b = 0; b < buckets; ++b) {
    size_t size = count[b + 1] - count[b];
    uint32_t *first = p + count[b];
    bool single_value = shift == 0 && b != 0 && b != regular + 1;
    if (single_value && size > 1) {
      bool last_word = 8 + 4 * (w + 1) >= 8 + keyLength(base + first[0]);
      if (!last_word)
        sortGroup(first, size, base, w + 1, passes);
    } else {
      sortGroup(first, size, base, w, passes);
    }
  }
}

void DistributionSort(uint32_t *pointers, size_t n, const uint8_t *base) {
  std::minstd_rand random(static_cast<uint32_t>(n));
  std::vector<Pass> passes{{pointers, n, 0}};
  DistributionSpace space;
  while (!passes.empty()) {
    Pass pass = passes.back();
    passes.pop_back();
    if (pass.n > kDistributed) {
      // Split first, so that each distribution's work space stays small.
      size_t at = partition(pass.first, pass.n, base, pass.w);
      sortGroup(pass.first, at, base, pass.w, passes);
      sortGroup(pass.first + at + 1, pass.n - at - 1, base, pass.w, passes);
      continue;
    }
    DistributeBucket(pass, base, random, passes, space);
  }
}

} // namespace

void SortKeyPointers(uint32_t *pointers, size_t n, const uint8_t *base) {
  if (n <= 1)
    return;
  if (n == 2) {
    order2(pointers, base, 0);
    return;
  }
  // An area in order already (an input in order, as a log by its time stamps) stays as it is:
  // the look ends at the first pair out of order, at once for most.
  size_t in_order = 1;
  while (in_order < n && less(base, pointers[in_order - 1], pointers[in_order], 0))
    ++in_order;
  if (in_order == n)
    return;
  if (n >= 256) {
    DistributionSort(pointers, n, base);
    return;
  }
  QuickSortKeys(pointers, n, base, 0);
}

} // namespace vlqn
