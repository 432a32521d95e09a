// Unit tests: the in-memory sort, the merge's loser tree, the memory plan, numeric keys, the
// tokenizer, the records of work files and the bound of a group of ties.
#include "collation_ties.h"
#include "engine.h"
#include "key_makers.h"
#include "locale_keys.h"
#include "loser_tree.h"
#include "parser.h"
#include "sort_test_support.h"
#include "utf8_check.h"
#include "work_records.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <thread>
#include <tuple>

using namespace vlqn;

namespace vlqn {
int prepareRun(SortContext &context, int argc, char **argv);
} // namespace vlqn

namespace {

// Keyed records with keys of WORDS words (the last a sequence word).
struct KeyArea {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> pointers;
  void add(const std::vector<uint32_t> &key) {
    uint32_t offset = static_cast<uint32_t>(bytes.size());
    uint32_t key_length = static_cast<uint32_t>(4 * key.size());
    uint32_t data_length = 0;
    bytes.resize(bytes.size() + 8 + key_length);
    std::memcpy(bytes.data() + offset, &key_length, 4);
    std::memcpy(bytes.data() + offset + 4, &data_length, 4);
    std::memcpy(bytes.data() + offset + 8, key.data(), key_length);
    pointers.push_back(offset);
  }
};

bool wordLess(const uint8_t *base, uint32_t a, uint32_t b) {
  return compareKeys(base + a, base + b) < 0;
}

TEST(SortKeyPointers, OrderOfStdSort) {
  std::mt19937 random(7);
  for (size_t n : {2u, 3u, 255u, 256u, 1000u, 32768u, 32769u, 70000u}) {
    for (int shape = 0; shape < 4; ++shape) {
      KeyArea area;
      for (size_t k = 0; k < n; ++k) {
        std::vector<uint32_t> key;
        switch (shape) {
        case 0: // uniform
          key = {static_cast<uint32_t>(random()), static_cast<uint32_t>(random() % 3)};
          break;
        case 1: // many duplicates
          key = {static_cast<uint32_t>(random() % 5), static_cast<uint32_t>(random() % 4)};
          break;
        case 2: // one dominant first word
          key = {random() % 10 == 0 ? static_cast<uint32_t>(random()) : 0x41424344u,
                 static_cast<uint32_t>(random() % 100)};
          break;
        default: // presorted
          key = {static_cast<uint32_t>(k / 3), 0};
          break;
        }
        key.push_back(static_cast<uint32_t>(k)); // the sequence word
        area.add(key);
      }
      std::vector<uint32_t> expected = area.pointers;
      std::sort(expected.begin(), expected.end(),
                [&](uint32_t a, uint32_t b) { return wordLess(area.bytes.data(), a, b); });
      std::vector<uint32_t> got = area.pointers;
      std::shuffle(got.begin(), got.end(), random);
      SortKeyPointers(got.data(), got.size(), area.bytes.data());
      EXPECT_EQ(got, expected) << "n " << n << " shape " << shape;
    }
  }
}

// A sorted run in memory, handed out a few records at a time.
class MemoryRun : public RunCursor {
public:
  MemoryRun(std::vector<uint8_t> bytes, std::vector<size_t> block_ends)
      : bytes_(std::move(bytes)), ends_(std::move(block_ends)) {}
  int nextBlock() override {
    if (next_ == ends_.size()) {
      ended = true;
      current = end = nullptr;
      return 0;
    }
    current = bytes_.data() + (next_ == 0 ? 0 : ends_[next_ - 1]);
    end = bytes_.data() + ends_[next_++];
    return 0;
  }

private:
  std::vector<uint8_t> bytes_;
  std::vector<size_t> ends_;
  size_t next_ = 0;
};

// The records of the runs (BYTES, read in blocks that end at ENDS) as a merge through the loser
// tree gives them; with SHORTCUT, a winner whose next record ties with the one just taken
// keeps its place without a game (counted in SKIPPED).
std::vector<std::vector<uint8_t>> treeMerge(const std::vector<std::vector<uint8_t>> &bytes,
                                            const std::vector<std::vector<size_t>> &ends,
                                            bool shortcut = false, size_t *skipped = nullptr) {
  std::vector<std::unique_ptr<RunCursor>> runs;
  for (size_t r = 0; r < bytes.size(); ++r) {
    runs.push_back(std::make_unique<MemoryRun>(bytes[r], ends[r]));
    runs.back()->nextBlock();
  }
  LoserTree tree(runs);
  tree.BuildLosersTree();
  std::vector<std::vector<uint8_t>> merged;
  while (!tree.empty()) {
    RunCursor &run = *runs[static_cast<size_t>(tree.winner())];
    const uint8_t *record = run.current;
    merged.emplace_back(record, record + recordSize(record));
    run.current += recordSize(record);
    if (shortcut && run.current < run.end && LoserTree::winsAgain(record, run.current)) {
      if (skipped)
        ++*skipped;
      continue;
    }
    if (run.current >= run.end) {
      run.nextBlock();
      if (run.ended)
        tree.ReplaceLoserLeaf();
    }
    tree.ReplayLosersTree();
  }
  return merged;
}

TEST(LoserTree, MergesInTheKeysOrder) {
  std::mt19937 random(11);
  // Keys of 1 to 7 words from few values, so that many agree on their first words (the
  // games' prefix) and differ only further on or in length.
  const uint32_t values[] = {0, 1, 0x41424344u, 0xFFFFFFFFu};
  for (size_t run_count : {1u, 2u, 3u, 17u, 255u, 256u}) {
    KeyArea area;
    for (uint32_t k = 0; k < 40 * run_count + 50; ++k) {
      std::vector<uint32_t> key(random() % 7);
      for (uint32_t &w : key)
        w = values[random() % 4];
      key.push_back(k); // the sequence word: keys never tie
      area.add(key);
    }
    std::vector<uint32_t> sorted = area.pointers;
    std::sort(sorted.begin(), sorted.end(),
              [&](uint32_t a, uint32_t b) { return wordLess(area.bytes.data(), a, b); });
    // Dealt at random into sorted runs, some empty.
    std::vector<std::vector<uint8_t>> bytes(run_count);
    std::vector<std::vector<size_t>> ends(run_count);
    for (uint32_t pointer : sorted) {
      size_t run = random() % run_count;
      const uint8_t *record = area.bytes.data() + pointer;
      bytes[run].insert(bytes[run].end(), record, record + recordSize(record));
      if (ends[run].empty() || random() % 3 == 0)
        ends[run].push_back(bytes[run].size());
      else
        ends[run].back() = bytes[run].size();
    }
    const std::vector<std::vector<uint8_t>> merged = treeMerge(bytes, ends);
    ASSERT_EQ(merged.size(), sorted.size()) << run_count << " runs";
    for (size_t k = 0; k < sorted.size(); ++k) {
      const uint8_t *expected = area.bytes.data() + sorted[k];
      ASSERT_TRUE(std::equal(merged[k].begin(), merged[k].end(), expected))
          << run_count << " runs, record " << k;
    }
  }
}

TEST(LoserTree, ARunsRecordsThatTieWinAgainWithoutAGame) {
  std::mt19937 random(13);
  // Runs read back from work files: each record's last word is its run's place, and a run
  // holds streaks of records that tie. Where the winner's next record has its key, the
  // merge takes it without a game; the order is that of a replay after every record.
  for (size_t run_count : {2u, 5u, 64u, 256u}) {
    std::vector<std::vector<uint8_t>> bytes(run_count);
    std::vector<std::vector<size_t>> ends(run_count);
    KeyArea all;
    for (size_t r = 0; r < run_count; ++r) {
      KeyArea area;
      for (uint32_t k = 0; k < 60; ++k) {
        std::vector<uint32_t> key(random() % 3, static_cast<uint32_t>(random() % 3));
        key.push_back(static_cast<uint32_t>(r));
        area.add(key);
      }
      std::stable_sort(area.pointers.begin(), area.pointers.end(),
                       [&](uint32_t a, uint32_t b) { return wordLess(area.bytes.data(), a, b); });
      for (uint32_t pointer : area.pointers) {
        const uint8_t *record = area.bytes.data() + pointer;
        bytes[r].insert(bytes[r].end(), record, record + recordSize(record));
        all.bytes.insert(all.bytes.end(), record, record + recordSize(record));
        if (ends[r].empty() || random() % 4 == 0)
          ends[r].push_back(bytes[r].size());
        else
          ends[r].back() = bytes[r].size();
      }
    }
    size_t skipped = 0;
    const std::vector<std::vector<uint8_t>> merged[2] = {treeMerge(bytes, ends),
                                                         treeMerge(bytes, ends, true, &skipped)};
    EXPECT_GT(skipped, 0u) << run_count << " runs";
    EXPECT_EQ(merged[1], merged[0]) << run_count << " runs";
    // Both are the order of the keys, the runs' places last.
    ASSERT_EQ(merged[0].size(), 60 * run_count);
    for (size_t k = 1; k < merged[0].size(); ++k)
      ASSERT_LE(compareKeys(merged[0][k - 1].data(), merged[0][k].data()), 0)
          << run_count << " runs, record " << k;
  }
}

TEST(MemoryPlan, WorkedExample) {
  std::string dir = sorttest::freshDir("plan");
  std::string input = dir + "/input";
  {
    std::ofstream out(input, std::ios::binary);
    out.seekp(7999999);
    out.put('\n');
  }
  SortContext context;
  bindThread(&context);
  SortSpecification &spec = context.spec;
  spec.main_function = kSort;
  spec.keys.push_back(FieldRange());
  spec.max_record_length = 80;
  FileRecord file;
  file.kind = 3;
  file.name = input;
  spec.inputs.push_back(file);
  context.work.T2 = 4194304;
  context.work.T1 = 209715;
  context.work.cores = 1; // no key makers
  ASSERT_EQ(MemManageInit(context), 0);
  const SortWorkArea &w = context.work;
  EXPECT_EQ(w.F, 3u);
  EXPECT_EQ(w.G, 22u);
  EXPECT_EQ(w.Rmax, 286u);
  EXPECT_EQ(w.T1, 1048576u);
  EXPECT_EQ(w.W, 838860u);
  EXPECT_EQ(w.Bin, 4096u);
  EXPECT_EQ(w.Bout, 419430u);
  EXPECT_EQ(w.Bblk, 419432u);
  EXPECT_EQ(w.Nr, 2u);
  bindThread(nullptr);
}

// Makes batch 1 fail as its maker's allocation would; the others are marked as made.
void failingAllocation(SortContext &, LineBatch &batch, RecordView &, std::vector<uint8_t> &) {
  if (batch.first_sequence == 1)
    throw std::bad_alloc();
  batch.ends.assign(1, batch.first_sequence);
}

void failingOtherwise(SortContext &, LineBatch &batch, RecordView &, std::vector<uint8_t> &) {
  if (batch.first_sequence == 1)
    throw std::runtime_error("key maker");
  batch.ends.assign(1, batch.first_sequence);
}

// What ends the making of a batch on a key maker thread is thrown on the thread that waits
// for the batch, once; the other batches are made, and the key makers still stop.
TEST(KeyMakers, AFailureOnAKeyMakerThreadIsThrownWhereItsBatchIsAwaited) {
  struct Case {
    BatchMaker make;
    bool allocation;
  };
  for (const Case &c : {Case{failingAllocation, true}, Case{failingOtherwise, false}}) {
    SortContext context;
    KeyMakers makers(context, c.make);
    ASSERT_EQ(makers.start(2), 0);
    std::vector<LineBatch> batches(4);
    for (size_t k = 0; k < batches.size(); ++k) {
      batches[k].first_sequence = static_cast<uint32_t>(k);
      makers.make(batches[k]);
    }
    if (c.allocation)
      EXPECT_THROW(makers.wait(batches[1]), std::bad_alloc);
    else
      EXPECT_THROW(makers.wait(batches[1]), std::runtime_error);
    for (size_t k : {0u, 2u, 3u}) {
      EXPECT_NO_THROW(makers.wait(batches[k]));
      EXPECT_EQ(batches[k].ends, std::vector<size_t>{k});
    }
    makers.stop();
  }
}

void slowOnSome(SortContext &, LineBatch &batch, RecordView &, std::vector<uint8_t> &) {
  if (batch.first_sequence % 7 == 0)
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  batch.ends.assign(1, batch.first_sequence);
}

// Batches handed over in a ring, as the input phase hands them, are all made: while the
// threads are busy, looking for work or asleep (a pause now and then puts them to sleep).
TEST(KeyMakers, EveryBatchHandedOverIsMade) {
  SortContext context;
  KeyMakers makers(context, slowOnSome);
  ASSERT_EQ(makers.start(3), 0);
  std::vector<LineBatch> ring(6);
  size_t next = 0;
  for (; next < ring.size(); ++next) {
    ring[next].first_sequence = static_cast<uint32_t>(next);
    makers.make(ring[next]);
  }
  for (size_t k = 0; k < 400; ++k) {
    LineBatch &batch = ring[k % ring.size()];
    makers.wait(batch);
    ASSERT_EQ(batch.ends, std::vector<size_t>{k});
    if (k % 50 == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    batch.first_sequence = static_cast<uint32_t>(next++);
    makers.make(batch);
  }
  for (size_t k = 400; k < next; ++k) {
    makers.wait(ring[k % ring.size()]);
    EXPECT_EQ(ring[k % ring.size()].ends, std::vector<size_t>{k});
  }
  makers.stop();
}

// The same through the one definition the run sorter's threads use: a task's exception is
// kept on its thread and thrown on the one that asks, once.
TEST(TaskFailure, AHelperThreadsExceptionIsThrownOnTheWaitingThread) {
  TaskFailure failure;
  bool ran = false;
  std::thread helper([&] {
    EXPECT_TRUE(failure.run([&] { ran = true; }));
    EXPECT_FALSE(failure.run([] { throw std::bad_alloc(); }));
    EXPECT_FALSE(failure.run([] { throw std::runtime_error("second"); }));
  });
  helper.join();
  EXPECT_TRUE(ran);
  EXPECT_THROW(failure.rethrow(), std::bad_alloc); // the first failure stands
  EXPECT_NO_THROW(failure.rethrow());
}

// The key makers' batches are counted out of T2: with the sort areas and blocks they stay
// within it, and a batch cut as the plan says holds its lines and their records in the room
// planned for them, from empty lines to the longest.
TEST(MemoryPlan, KeyMakersBatchesAreCountedWithinT2) {
  std::string dir = sorttest::freshDir("plan_key_makers");
  std::string input = dir + "/input";
  sorttest::writeFile(input, "x\n");
  struct Case {
    std::vector<std::string> keys;
    uint32_t t2;
  };
  // Under a collating locale, sorts with a key of its collation (keys made from the bytes
  // take no key makers: below).
  const Case cases[] = {
      {{"-k2"}, 4194304},
      {{}, 41943040},
      {{"-r"}, 4194304},
      {{"-k1,1n", "-k2r"}, 4194304},
      {{"-f", "-k3", "-k1,1", "-k2,2n"}, 41943040},
  };
  std::string accented;
  for (int k = 0; k < 1365; ++k)
    accented += "\u00e9a";
  const std::string lines[] = {"\n",
                               "b a\n",
                               "zz 12 xyz-q 7 a\n",
                               "-1.5 QQ\r\n",
                               "\xc3\xa9t\xc3\xa9 \xc3\x89t\xc3\xa9\n",
                               std::string(4095, 'y') + "\n",
                               accented + "\n"};
  locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  ASSERT_NE(english, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.t2);
    locale_t previous = uselocale(english);
    SortContext context;
    bindThread(&context);
    std::vector<std::string> words = {"vlqnsort"};
    words.insert(words.end(), c.keys.begin(), c.keys.end());
    words.push_back(input);
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    ASSERT_EQ(prepareRun(context, static_cast<int>(words.size()), argv.data()), 0);
    SortSpecification &spec = context.spec;
    // The locale's, as the sort's thread sets them.
    spec.max_char_bytes = static_cast<int>(MB_CUR_MAX);
    spec.multibyte = true;
    spec.expansion = 6;
    context.collation = LocaleCollation::forLocale("en_US.UTF-8");
    ASSERT_NE(context.collation, nullptr);
    spec.locale_keys = true;
    SortWorkArea &w = context.work;
    w.T2 = c.t2;
    w.cores = 8;
    ASSERT_EQ(MemManageInit(context), 0);
    ASSERT_EQ(w.key_makers, 4u);
    EXPECT_GT(w.key_maker_bytes, 2ull * 4 * (w.batch_text + w.batch_records));
    EXPECT_LE(2ull * w.W + 2ull * w.Bblk + w.key_maker_bytes, w.T2);
    prepareKeyTables(context);
    for (const FieldRange &key : spec.keys)
      context.work_encoders.push_back(chooseEncoder(key, spec));
    ASSERT_FALSE(spec.keys.empty());
    EXPECT_EQ(context.work_encoders[0] == KeyLocaleText, spec.keys[0].type == kChar);
    const size_t text_room = w.batch_text + static_cast<size_t>(spec.max_record_length) + 2;
    for (const std::string &line : lines) {
      SCOPED_TRACE(line.size());
      // Cut as the input phase cuts a batch.
      LineBatch batch;
      planBatch(context, batch);
      while (batch.used < w.batch_text && batch.totals.size() < w.batch_lines)
        batch.addLine(line.data(), line.size());
      RecordView view;
      std::vector<uint8_t> scratch;
      makeBatchRecords(context, batch, view, scratch);
      ASSERT_EQ(batch.ends.size(), batch.totals.size());
      EXPECT_EQ(batch.text.size(), text_room);
      EXPECT_LE(batch.ends.back(), w.batch_records);
      EXPECT_EQ(batch.records.size(), w.batch_records);
      EXPECT_LE(batch.totals.size(), w.batch_lines + 1u);
    }
    bindThread(nullptr);
    uselocale(previous);
  }
  freelocale(english);
}

// Keys made from the bytes (whole lines, text in the C locale's order, numbers in any locale)
// are made on the thread that reads, with no key makers: the sort areas have all of T2.
TEST(MemoryPlan, KeysMadeFromTheBytesTakeNoKeyMakers) {
  std::string dir = sorttest::freshDir("plan_bytes_keys");
  std::string input = dir + "/input";
  sorttest::writeFile(input, "x\n");
  struct Case {
    std::vector<std::string> keys;
    bool collating; // under en_US.UTF-8
  };
  const Case cases[] = {
      {{}, false},
      {{"-r"}, false},
      {{"-k2,2"}, false},
      {{"-f", "-k3"}, false},
      {{"-k1,1n", "-k2r"}, false},
      {{"-n"}, true},
      {{"-k2,2n", "-k3,3nr"}, true},
  };
  locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  ASSERT_NE(english, nullptr);
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.keys));
    locale_t previous = uselocale(c.collating ? english : LC_GLOBAL_LOCALE);
    SortContext context;
    bindThread(&context);
    std::vector<std::string> words = {"vlqnsort"};
    words.insert(words.end(), c.keys.begin(), c.keys.end());
    words.push_back(input);
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    ASSERT_EQ(prepareRun(context, static_cast<int>(words.size()), argv.data()), 0);
    SortSpecification &spec = context.spec;
    if (c.collating) {
      spec.max_char_bytes = static_cast<int>(MB_CUR_MAX);
      spec.multibyte = true;
      spec.expansion = 6;
      context.collation = LocaleCollation::forLocale("en_US.UTF-8");
      ASSERT_NE(context.collation, nullptr);
      spec.locale_keys = true;
    }
    spec.y = 300000000; // an input of many sort areas
    context.work.T2 = 4194304;
    context.work.cores = 8;
    ASSERT_EQ(MemManageInit(context), 0);
    EXPECT_EQ(context.work.key_makers, 0u);
    EXPECT_EQ(context.work.key_maker_bytes, 0u);
    EXPECT_GE(2ull * context.work.W + 2ull * context.work.Bblk, context.work.T2 / 3);
    bindThread(nullptr);
    uselocale(previous);
  }
  freelocale(english);
}

std::vector<uint8_t> numericKey(const std::string &text, bool reverse = false) {
  std::vector<uint8_t> words(64, 0);
  KeyWriter out{words.data(), 0};
  EncodeNumericString(text.data(), text.data() + text.size(), out, reverse);
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < out.pos; ++i)
    bytes.push_back(words[(i & ~size_t{3}) | (3 - (i & 3))]);
  return bytes;
}

TEST(NumericKeys, OrderAndEquality) {
  EXPECT_EQ(numericKey("1,000.50"), numericKey("1000.5"));
  EXPECT_EQ(numericKey(""), numericKey("-"));
  EXPECT_EQ(numericKey("0"), numericKey("-0.00"));
  const char *ascending[] = {"-100", "-10",  "-2",  "-1.5", "-0.05", "0",    "0.001", "0.5",
                             "1",    "1.05", "1.5", "9",    "10",    "99.9", "100"};
  for (size_t k = 1; k < std::size(ascending); ++k) {
    EXPECT_LT(numericKey(ascending[k - 1]), numericKey(ascending[k]))
        << ascending[k - 1] << " < " << ascending[k];
    EXPECT_GT(numericKey(ascending[k - 1], true), numericKey(ascending[k], true));
  }
}

TEST(Tokenizer, WordsAndQuotes) {
  std::vector<std::string> words;
  ASSERT_EQ(tokenizeCommand("-x 'format char 10' -k 1", words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"-x", "format char 10", "-k", "1"}));
  ASSERT_EQ(tokenizeCommand("-t \"|\"", words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"-t", "\"|\""}));
  ASSERT_EQ(tokenizeCommand("a\"b c\"d", words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"a", "\"b c\"", "d"}));
  ASSERT_EQ(tokenizeCommand("a\\'b", words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"a\\'b"}));
  ASSERT_EQ(lexWords("1,1 eq \"A\" || 2,2n>=10", words), 0);
  EXPECT_EQ(words, (std::vector<std::string>{"1,1", "eq", "\"A\"", "or", "2,2n", "ge", "10"}));
}

} // namespace

namespace {

// Parses a command in the string form; keeps the sort context it fills in.
struct Parsed {
  SortContext context;
  int rc = 0;
  explicit Parsed(const std::string &command) {
    bindThread(&context);
    context.spec.call_mode = 1;
    static VlqnBufferEntry buffers[] = {{const_cast<char *>("x\n"), 2, 0}, {nullptr, 0, 0}};
    context.spec.caller_inputs = buffers;
    CommandParser parser(context);
    std::string text = command;
    char empty[] = "";
    char *argv[] = {empty, text.data(), nullptr};
    rc = parser.parse(2, argv);
    bindThread(nullptr);
  }
};

std::vector<std::pair<int, int>> links(const SortSpecification &spec) {
  std::vector<std::pair<int, int>> out;
  for (const auto &c : spec.conditions)
    out.emplace_back(c.success, c.failure);
  return out;
}

TEST(SelectChains, LinksOfAndOrNot) {
  constexpr int inc = kInclude, omit = kOmit;
  Parsed a("-x stdout -x 'select 1,1 eq \"p\" or 2,2 eq \"q\" and 3,3 eq \"r\"'");
  ASSERT_EQ(a.rc, 0);
  EXPECT_EQ(links(a.context.spec),
            (std::vector<std::pair<int, int>>{{inc, 1}, {2, omit}, {inc, omit}}));
  Parsed b("-x stdout -x 'select not ( 1,1 eq \"p\" or 2,2 eq \"q\" )'");
  ASSERT_EQ(b.rc, 0);
  EXPECT_EQ(links(b.context.spec), (std::vector<std::pair<int, int>>{{omit, 1}, {omit, inc}}));
  Parsed c("-x stdout -x 'select 1,1 != \"a\"'");
  ASSERT_EQ(c.rc, 0);
  ASSERT_EQ(c.context.spec.conditions.size(), 1u);
  EXPECT_EQ(c.context.spec.conditions[0].relation, -1);
  EXPECT_EQ(links(c.context.spec), (std::vector<std::pair<int, int>>{{inc, omit}}));
  Parsed d("-x stdout -x 'select not 1,1 eq \"a\"'");
  EXPECT_EQ(d.context.spec.conditions[0].relation, 1);
  EXPECT_EQ(links(d.context.spec), (std::vector<std::pair<int, int>>{{omit, inc}}));
}

TEST(KeyRanges, FormsAndSplits) {
  Parsed a("-x stdout -k 2.3,2.5 -k 2,3.0 +1b -2");
  ASSERT_EQ(a.rc, 0);
  const auto &k = a.context.spec.keys;
  ASSERT_EQ(k.size(), 3u);
  EXPECT_EQ(std::make_tuple(k[0].start_field, k[0].start_char, k[0].end_field, k[0].end_char),
            std::make_tuple(1, 2, 1, 5));
  EXPECT_EQ(std::make_tuple(k[1].start_field, k[1].end_field, k[1].end_char),
            std::make_tuple(1, 3, 0));
  EXPECT_EQ(std::make_tuple(k[2].start_field, k[2].end_field, k[2].b_s),
            std::make_tuple(1, 2, true));
  Parsed b("-x stdout -x 'format char 5 char 5 int' -k 1,3");
  ASSERT_EQ(b.rc, 0);
  ASSERT_EQ(b.context.spec.keys.size(), 2u);
  EXPECT_EQ(b.context.spec.keys[0].type, kChar);
  EXPECT_EQ(b.context.spec.keys[1].type, kInt);
  EXPECT_EQ(b.context.spec.keys[0].barrier, 10);
  Parsed c("-x stdout -x 'format char 5 char 5 int' -k 3.2");
  EXPECT_EQ(c.rc, 8);
  Parsed d("-x stdout -x 'format bin 2' -k 1.1.9");
  ASSERT_EQ(d.rc, 0);
  EXPECT_EQ(d.context.spec.keys[0].start_char, 1);
  EXPECT_EQ(d.context.spec.keys[0].start_bit, 0);
  Parsed e("-x stdout -x 'format bin 2' -k 1.1.4");
  EXPECT_EQ(e.context.spec.keys[0].start_mask, 0x1F);
  Parsed f("-x stdout -f -k 2 -k 3n");
  EXPECT_TRUE(f.context.spec.keys[0].f);
  EXPECT_FALSE(f.context.spec.keys[1].f);
  EXPECT_EQ(f.context.spec.keys[1].type, kNumericChar);
}

TEST(FormatLayout, BarriersAndRules) {
  Parsed a("-x stdout -x 'format char 10 char 20 int'");
  ASSERT_EQ(a.rc, 0);
  const auto &f = a.context.spec.format;
  EXPECT_EQ(f[0].barrier, 30);
  EXPECT_EQ(f[1].barrier, 30);
  EXPECT_EQ(f[2].barrier, 34);
  EXPECT_EQ(a.context.spec.record_format, 0);
  EXPECT_EQ(a.context.spec.prefix_or_length, 34);
  Parsed b("-x stdout -x 'format rlength4 flength char 100'");
  ASSERT_EQ(b.rc, 0);
  EXPECT_TRUE(b.context.spec.format[2].flengthable);
  EXPECT_EQ(b.context.spec.record_format, 1);
  EXPECT_EQ(b.context.spec.prefix_or_length, 4);
  for (const char *bad : {"null", "null rlength2", "char 10 rlength2", "char 40000 char 30000"})
    EXPECT_EQ(Parsed(std::string("-x stdout -x 'format ") + bad + "'").rc, 21) << bad;
  for (const char *bad : {"char 0", "char 65536", "int 4"})
    EXPECT_EQ(Parsed(std::string("-x stdout -x 'format ") + bad + "'").rc, 9) << bad;
}

} // namespace

namespace {

// A keyed record as the sort stores it: the key text mirrored in words, a 0 fill byte,
// the words padded, a sequence word; then the data padded to a word.
std::vector<uint8_t> keyedRecord(const std::string &key_text, const std::string &data,
                                 uint32_t sequence) {
  std::vector<uint8_t> record(8 + key_text.size() + 12 + data.size() + 4, 0);
  KeyWriter out{record.data() + 8, 0};
  for (char c : key_text)
    out.put(static_cast<uint8_t>(c));
  out.put(0);
  out.align(4);
  uint32_t key_length = static_cast<uint32_t>(out.pos + 4);
  uint32_t data_length = static_cast<uint32_t>(data.size());
  std::memcpy(record.data(), &key_length, 4);
  std::memcpy(record.data() + 4, &data_length, 4);
  std::memcpy(record.data() + 8 + out.pos, &sequence, 4);
  std::memcpy(record.data() + 8 + key_length, data.data(), data.size());
  record.resize(8 + key_length + ((data_length + 3u) & ~3u));
  return record;
}

} // namespace

TEST(WorkRecords, LinesHeldByTheirKeysAreWrittenWithoutData) {
  struct Case {
    std::string key, data;
    uint32_t flags;
  };
  const std::string nul("a\0b", 3);
  const Case cases[] = {
      {"", "\n", kLineInKey},
      {"a", "a\n", kLineInKey},
      {"abc", "abc\n", kLineInKey},
      {"abcd", "abcd\n", kLineInKey},
      {"abcde", "abcde\r\n", kLineInKey | kLineInKeyCrLf},
      {"a\rb", "a\rb\n", kLineInKey},
      {"hello world again", "hello world again\n", kLineInKey},
      {"ABC", "abc\n", 0},           // a translated key
      {"abc", "abc def\n", 0},       // a key of the first field
      {"ab", nul + "\n", 0},         // a fill byte left out of the key
      {"abc", "abc", 0},             // no line end: binary data
      {"abc", "abcd\n", 0},          // a longer line
      {"abcdefgh", "abcdefgX\n", 0}, // a difference in the second word
  };
  std::vector<uint8_t> whole, packed;
  std::vector<size_t> ends; // where each packed record ends
  for (int round = 0; round < 3; ++round) {
    uint32_t sequence = 0;
    for (const Case &c : cases) {
      SCOPED_TRACE(c.data);
      std::vector<uint8_t> record = keyedRecord(c.key, c.data, sequence++);
      EXPECT_EQ(lineInKey(record.data()), c.flags);
      size_t size = packRecord(record.data(), packed);
      EXPECT_EQ(size, c.flags != 0 ? 8 + keyLength(record.data()) : record.size());
      ends.push_back(packed.size());
      whole.insert(whole.end(), record.begin(), record.end());
    }
  }
  EXPECT_LT(packed.size(), whole.size());
  // A read that ends anywhere: the whole records before the cut, or the first one's size.
  for (size_t cut = 0; cut <= packed.size(); ++cut) {
    size_t last = 0;
    for (size_t end : ends)
      if (end <= cut)
        last = end;
    size_t needed = 0;
    ASSERT_EQ(wholeRecords(packed.data(), cut, &needed), last) << cut;
    if (last == 0) {
      EXPECT_EQ(needed, cut < 8 ? 8 : ends[0]) << cut;
    }
  }
  // Every packed record gives back its data, and packs again as it is.
  std::vector<uint8_t> scratch, again;
  size_t at = 0, whole_at = 0;
  while (at < packed.size()) {
    const uint8_t *record = packed.data() + at;
    const uint8_t *original = whole.data() + whole_at;
    ASSERT_EQ(dataLength(record), dataLength(original));
    ASSERT_EQ(keyLength(record), keyLength(original));
    const uint8_t *data = recordBytes(record, scratch);
    EXPECT_TRUE(std::equal(data, data + dataLength(record), recordData(original)));
    EXPECT_EQ(packRecord(record, again), recordSize(record));
    at += recordSize(record);
    whole_at += recordSize(original);
  }
  EXPECT_EQ(at, packed.size());
  EXPECT_EQ(again, packed);
}

// A sort whose only key is the whole line makes its records without the key encoders: the
// same bytes as theirs, for lines with and without bytes below 10, of every length around a
// word, with both line ends; any other key takes the encoders.
TEST(WorkRecords, WholeLineRecordsAreTheEncodersRecords) {
  std::string dir = sorttest::freshDir("wholeline");
  std::filesystem::create_directories(dir + "/T");
  sorttest::noOptionFile();
  sorttest::writeFile(dir + "/in.txt", "");
  std::vector<std::string> lines = {"\n",           "\r\n",     std::string("a\0b\n", 4),
                                    "\t\n",         "x\ty\r\n", std::string(4095, 'y') + "\n",
                                    "caf\xc3\xa9\n"};
  for (size_t n = 1; n <= 17; ++n) {
    std::string text;
    for (size_t k = 0; k < n; ++k)
      text += static_cast<char>('A' + (k * 7) % 50);
    lines.push_back(text + "\n");
    lines.push_back(text + "\r\n");
    lines.push_back(text.substr(0, n / 2) + '\x01' + text.substr(n / 2) + "\n");
  }
  struct Case {
    std::vector<std::string> keys;
    bool whole;
  };
  const Case cases[] = {
      {{}, true},      {{"-k1"}, true},    {{"-k1.2"}, false},        {{"-r"}, false},
      {{"-f"}, false}, {{"-k2,2"}, false}, {{"-k1,1", "-k2"}, false}, {{"-t", ":"}, true}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.keys.empty() ? std::string("whole") : c.keys[0]);
    SortContext context;
    bindThread(&context);
    std::vector<std::string> words = {"vlqnsort", "-T", dir + "/T"};
    words.insert(words.end(), c.keys.begin(), c.keys.end());
    words.push_back(dir + "/in.txt");
    std::vector<char *> argv;
    for (std::string &word : words)
      argv.push_back(word.data());
    argv.push_back(nullptr);
    ASSERT_EQ(prepareRun(context, static_cast<int>(words.size()), argv.data()), 0);
    ASSERT_EQ(InitSort(context), 0);
    EXPECT_EQ(context.whole_line_key, c.whole);
    uint32_t sequence = 7;
    for (const std::string &line : lines) {
      SCOPED_TRACE(line.size());
      RecordView view;
      view.start = line.data();
      view.total = line.size();
      bool crlf = line.size() >= 2 && line[line.size() - 2] == '\r';
      view.data_length = line.size() - (crlf ? 2 : 1);
      splitTextFields(context.spec, view);
      auto length = static_cast<uint32_t>(line.size());
      std::vector<uint8_t> made[2], scratch;
      for (int general = 0; general < 2; ++general) {
        bool whole = context.whole_line_key;
        if (general == 1)
          context.whole_line_key = false;
        std::vector<uint8_t> &area = made[general];
        area.assign(keyRoom(line.size(), 1) + line.size() + 64, 0xEE);
        size_t needed = 0;
        size_t size = makeKeyedRecord(area.data(), area.size(), view, line.data(), length, sequence,
                                      context, scratch, &needed);
        context.whole_line_key = whole;
        ASSERT_NE(size, 0u);
        EXPECT_EQ(size, recordSize(area.data()));
        area.resize(size);
      }
      EXPECT_EQ(made[0], made[1]);
      if (c.whole && line.find_first_of(std::string("\0\1\t", 3)) == std::string::npos) {
        EXPECT_TRUE(lineInKeyOnly(made[0].data()));
      }
      ++sequence;
    }
    bindThread(nullptr);
  }
}

// The work-file form: every record comes back as it was but for its sequence word; a record
// that its key holds, or (when allowed) any record, is written without one of the two; a read
// cut anywhere finds no record past the cut.
TEST(WorkRecords, WorkFileFormKeepsRecordsButTheirSequence) {
  struct Case {
    std::string key, data;
    bool data_only;
    WorkRecord::Form form;
  };
  const std::string long_line(300, 'x');
  const Case cases[] = {
      {"abc", "abc\n", false, WorkRecord::kKey},
      {"abcde", "abcde\r\n", true, WorkRecord::kKey},
      {long_line, long_line + "\n", false, WorkRecord::kKey},
      {"ABC", "abc\n", false, WorkRecord::kKeyAndData},
      // A key the reader could make again from the data goes beside them while it is short.
      {"ABC", "abc\n", true, WorkRecord::kKeyAndData},
      {"abc", "abc def\n", true, WorkRecord::kKeyAndData},
      {std::string(15, 'K'), "k\n", true, WorkRecord::kKeyAndData}, // 16 key bytes
      {std::string(16, 'K'), "k\n", true, WorkRecord::kData},
      {long_line, "k\n", true, WorkRecord::kData},
      {"k", long_line + "\n", false, WorkRecord::kKeyAndData},
      {"", "\n", true, WorkRecord::kKey},
  };
  std::vector<uint8_t> file;
  std::vector<size_t> ends;
  std::vector<std::vector<uint8_t>> records;
  for (const Case &c : cases) {
    std::vector<uint8_t> record = keyedRecord(c.key, c.data, 77);
    std::vector<uint8_t> area; // as the sort area keeps it
    packRecord(record.data(), area);
    size_t at = file.size(), bound = workRecordBound(area.data());
    file.resize(at + bound);
    size_t size = encodeWorkRecord(area.data(), c.data_only, file.data() + at);
    ASSERT_LE(size, bound);
    file.resize(at + size);
    // The inline form of short lines writes the same bytes.
    std::vector<uint8_t> inline_form(bound);
    ASSERT_EQ(encodeShortWorkRecord(area.data(), c.data_only, inline_form.data()), size);
    EXPECT_TRUE(std::equal(file.begin() + static_cast<long>(at), file.end(), inline_form.begin()))
        << c.data;
    ends.push_back(file.size());
    records.push_back(record);
  }
  size_t at = 0;
  for (size_t k = 0; k < std::size(cases); ++k) {
    const Case &c = cases[k];
    SCOPED_TRACE(c.data);
    WorkRecord got;
    // Cut before its end, the record is not there.
    for (size_t cut = at; cut < ends[k]; ++cut)
      ASSERT_EQ(decodeWorkRecord(file.data() + at, cut - at, &got), 0u) << cut;
    ASSERT_EQ(decodeWorkRecord(file.data() + at, file.size() - at, &got), ends[k] - at);
    EXPECT_EQ(got.form, c.form);
    const uint8_t *record = records[k].data();
    EXPECT_EQ(got.length_word & ~(kLineInKey | kLineInKeyCrLf), dataLength(record));
    EXPECT_EQ(got.length_word & kLineInKeyCrLf,
              c.data.size() > 1 && c.data.end()[-2] == '\r' ? kLineInKeyCrLf : 0u);
    if (got.form != WorkRecord::kData) {
      ASSERT_EQ(got.key_bytes + 4, keyLength(record));
      EXPECT_TRUE(std::equal(got.key, got.key + got.key_bytes, record + 8));
    }
    if (got.form != WorkRecord::kKey) {
      EXPECT_EQ(std::string(reinterpret_cast<const char *>(got.data), dataLength(record)), c.data);
    }
    // Smaller than the sort area's form.
    EXPECT_LT(ends[k] - at, recordSize(record));
    at = ends[k];
  }
}

namespace {

std::string randomText(std::mt19937 &random, bool wide) {
  static const char *const pieces[] = {"a",
                                       "b",
                                       "Z",
                                       "e",
                                       "E",
                                       " ",
                                       "-",
                                       ".",
                                       "0",
                                       "9",
                                       "$",
                                       "\t",
                                       "ab",
                                       "Ab",
                                       "\x01",
                                       "\xc3\xa9",
                                       "\xc5\x91",
                                       "\xe2\x82\xac",
                                       "\xe8\xaa\x9e",
                                       "\xc4\x80",
                                       "\xe0\xa0\x80"};
  size_t kinds = wide ? std::size(pieces) : 15;
  std::string text;
  for (size_t n = random() % 9; n > 0; --n)
    text += pieces[random() % kinds];
  return text;
}

int sign(int v) { return (v > 0) - (v < 0); }

// The compact keys of a collating locale order texts as the locale's transform does, whether
// a text is keyed from the tables or through the transform, and both ways give the same key.
TEST(LocaleKeys, OrderOfTheLocalesComparison) {
  auto collation = LocaleCollation::forLocale("en_US.UTF-8");
  ASSERT_NE(collation, nullptr);
  EXPECT_TRUE(collation->tableKeys());
  locale_t locale = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  ASSERT_NE(locale, nullptr);
  auto transform = [&](const std::string &text) {
    std::vector<char> out(16 * text.size() + 64);
    size_t n = strxfrm_l(out.data(), text.c_str(), out.size(), locale);
    return std::string(out.data(), n);
  };
  std::mt19937 random(11);
  for (int k = 0; k < 20000; ++k) {
    std::string a = randomText(random, k % 2 == 0), b = randomText(random, k % 3 == 0);
    std::string ka = collation->keyOfText(a), kb = collation->keyOfText(b);
    EXPECT_EQ(ka, collation->keyOfTransform(transform(a))) << a;
    EXPECT_EQ(sign(ka.compare(kb)), sign(transform(a).compare(transform(b))))
        << "'" << a << "' '" << b << "'";
  }
  freelocale(locale);
}

// The keys a sort makes through the transform before the tables are checked are the bytes
// the tables give afterwards: a sort that passes kKeysBeforeTables keys keeps one order. Short
// texts of table and wide characters, and long ones cut after the first level's codes.
TEST(LocaleKeys, KeysBeforeTheTablesAreTheBytesOfTheTables) {
  auto collation = LocaleCollation::forLocale("en_US.UTF-8");
  ASSERT_NE(collation, nullptr);
  auto keyOf = [&](const std::string &text, bool first_level) {
    std::vector<uint8_t> words(16 * text.size() + 64);
    KeyWriter out{words.data(), 0};
    size_t needed = 0;
    const char *end = text.data() + text.size();
    bool made = first_level ? collation->encodeFirstLevel(text.data(), end, false, out, &needed)
                            : collation->encode(text.data(), end, false, out, &needed);
    EXPECT_TRUE(made) << text;
    std::string bytes;
    for (size_t i = 0; i < out.pos; ++i)
      bytes += static_cast<char>(words[(i & ~size_t{3}) | (3 - (i & 3))]);
    return bytes;
  };
  std::mt19937 random(5);
  std::vector<std::string> texts = {"", "a", "\xc3\xa9t\xc3\xa9", "ab\xcc\x81",
                                    std::string("x\0y", 3)};
  for (int k = 0; k < 400; ++k)
    texts.push_back(randomText(random, k % 2 == 0));
  for (int k = 0; k < 60; ++k) {
    std::string text;
    for (size_t length = 40 + random() % 500; text.size() < length;)
      text += randomText(random, k % 3 == 0);
    texts.push_back(text);
  }
  ASSERT_LT(3 * texts.size(), LocaleCollation::kKeysBeforeTables); // all through the transform
  std::vector<std::string> whole, first, levels;
  for (const std::string &text : texts) {
    whole.push_back(keyOf(text, false));
    first.push_back(keyOf(text, true));
    levels.push_back(collation->firstLevelOfWhole(text.data(), text.data() + text.size()));
  }
  ASSERT_TRUE(collation->tableKeys());
  for (size_t k = 0; k < texts.size(); ++k) {
    EXPECT_EQ(keyOf(texts[k], false), whole[k]) << texts[k];
    EXPECT_EQ(keyOf(texts[k], true), first[k]) << texts[k];
    EXPECT_EQ(collation->firstLevelOfWhole(texts[k].data(), texts[k].data() + texts[k].size()),
              levels[k])
        << texts[k];
  }
}

TEST(LocaleKeys, CodePointCollationIsByteOrder) {
  locale_t utf8 = newlocale(LC_ALL_MASK, "C.UTF-8", nullptr);
  locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  ASSERT_NE(utf8, nullptr);
  ASSERT_NE(english, nullptr);
  EXPECT_TRUE(byteOrderCollation(utf8));
  EXPECT_FALSE(byteOrderCollation(english));
  freelocale(utf8);
  freelocale(english);
}

// The keyed record of LINE as the output gets it, made under CONTEXT.
std::vector<uint8_t> tieRecord(SortContext &context, const std::string &line, uint32_t sequence) {
  RecordView view;
  view.start = line.data();
  view.total = line.size();
  view.data_length = line.size() - 1;
  splitTextFields(context.spec, view);
  std::vector<uint8_t> record;
  buildRecordKey(view, record, -1, sequence, context);
  record.resize(8 + keyLength(record.data()));
  auto length = static_cast<uint32_t>(line.size());
  std::memcpy(record.data() + 4, &length, 4);
  record.insert(record.end(), line.begin(), line.end());
  record.resize((record.size() + 3) & ~size_t{3});
  return record;
}

// A group of ties keeps its records in memory up to its bound: exactly at it the group stays
// whole, a byte below it the last record sends the group to a work file, and with the least
// bound it goes out in several pieces and a held rest; always in the same order, with the same
// records marked equal to the one before.
TEST(TieGroup, ExactlyAtItsBoundTheGroupStaysInMemory) {
  std::string dir = sorttest::freshDir("tiebound");
  std::filesystem::create_directories(dir + "/T");
  sorttest::noOptionFile();
  sorttest::writeFile(dir + "/in.txt", "");
  locale_t english = newlocale(LC_ALL_MASK, "en_US.UTF-8", nullptr);
  ASSERT_NE(english, nullptr);
  locale_t previous = uselocale(english);
  SortContext context;
  bindThread(&context);
  std::vector<std::string> words = {"vlqnsort", "-T", dir + "/T", "-k2,2", dir + "/in.txt"};
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  ASSERT_EQ(prepareRun(context, static_cast<int>(words.size()), argv.data()), 0);
  SortSpecification &spec = context.spec;
  spec.max_char_bytes = static_cast<int>(MB_CUR_MAX);
  spec.multibyte = true;
  spec.expansion = 6;
  context.collation = LocaleCollation::forLocale("en_US.UTF-8");
  ASSERT_NE(context.collation, nullptr);
  spec.locale_keys = true;
  ASSERT_EQ(InitSort(context), 0);
  ASSERT_EQ(context.tie_key, 0);
  // Second fields that tie at the first level; two of them the same bytes.
  const std::string lines[] = {"1 ab\n", "2 Ab\n",  "3 a-b\n", "4 aB\n",
                               "5 ab\n", "6 a.b\n", "7 AB\n",  "8 a'b\n"};
  std::vector<std::vector<uint8_t>> records;
  for (const std::string &line : lines)
    records.push_back(tieRecord(context, line, static_cast<uint32_t>(records.size())));
  struct Out {
    std::vector<std::string> lines;
    std::vector<bool> equal;
    size_t pieces = 0;
  };
  auto order = [&](size_t bound) {
    Out out;
    TieGroup group(context, bound);
    for (const auto &record : records) {
      EXPECT_TRUE(group.empty() || group.sameKey(record.data()));
      EXPECT_EQ(group.add(record.data()), 0);
    }
    out.pieces = group.pieces();
    std::vector<uint8_t> line;
    EXPECT_EQ(group.flush([&](const uint8_t *record, bool equal) {
      out.lines.emplace_back(reinterpret_cast<const char *>(recordBytes(record, line)),
                             dataLength(record));
      out.equal.push_back(equal);
      return 0;
    }),
              0);
    EXPECT_TRUE(group.empty());
    // No work file is left (the per-sort directory is made with the first).
    const std::string &sort_dir = context.work.sort_dirs[0];
    EXPECT_TRUE(!std::filesystem::exists(sort_dir) || std::filesystem::is_empty(sort_dir));
    return out;
  };
  size_t held = 0;
  {
    TieGroup group(context, SIZE_MAX);
    for (const auto &record : records)
      ASSERT_EQ(group.add(record.data()), 0);
    held = group.heldBytes();
  }
  Out whole = order(SIZE_MAX);
  EXPECT_EQ(whole.pieces, 0u);
  ASSERT_EQ(whole.lines.size(), records.size());
  // Coreutils' order; the two of the same bytes together, the second marked equal.
  std::string text;
  for (const std::string &line : lines)
    text += line;
  sorttest::writeFile(dir + "/in.txt", text);
  ASSERT_EQ(sorttest::shell("LC_ALL=en_US.UTF-8 sort -s -k2,2 '" + dir + "/in.txt' -o '" + dir +
                            "/gnu.txt'"),
            0);
  std::string ours;
  for (const std::string &line : whole.lines)
    ours += line;
  EXPECT_EQ(ours, sorttest::readFile(dir + "/gnu.txt"));
  auto second = std::find(whole.lines.begin(), whole.lines.end(), "5 ab\n") - whole.lines.begin();
  ASSERT_GT(second, 0);
  EXPECT_EQ(whole.lines[static_cast<size_t>(second) - 1], "1 ab\n");
  EXPECT_TRUE(whole.equal[static_cast<size_t>(second)]);
  EXPECT_EQ(std::count(whole.equal.begin(), whole.equal.end(), true), 1);
  for (size_t bound : {held, held - 1, size_t{1}}) {
    SCOPED_TRACE(bound);
    Out out = order(bound);
    EXPECT_EQ(out.pieces, bound == held ? 0u : bound == 1 ? 4u : 1u);
    EXPECT_EQ(out.lines, whole.lines);
    EXPECT_EQ(out.equal, whole.equal);
  }
  // Empty second fields share their key with no other text: given where to put them, the
  // group holds none of them, even at the least bound, and they go out as they came, each
  // after the first equal to the one before. A field of a blank alone has a key of its own.
  {
    std::vector<std::vector<uint8_t>> empty;
    for (const char *line : {"9\n", "3\n", "5\n"})
      empty.push_back(tieRecord(context, line, static_cast<uint32_t>(empty.size())));
    std::vector<uint8_t> blank = tieRecord(context, "4 \n", 3);
    EXPECT_FALSE(keysEqual(empty[0].data(), blank.data(), 1));
    std::vector<std::string> put;
    std::vector<bool> equal;
    std::vector<uint8_t> line;
    auto take = [&](const uint8_t *record, bool same) {
      put.emplace_back(reinterpret_cast<const char *>(recordBytes(record, line)),
                       dataLength(record));
      equal.push_back(same);
      return 0;
    };
    TieGroup group(context, 1);
    for (const auto &record : empty) {
      ASSERT_TRUE(group.empty() || group.sameKey(record.data()));
      ASSERT_EQ(group.add(record.data(), take), 0);
    }
    EXPECT_EQ(group.heldBytes(), 0u);
    EXPECT_EQ(group.pieces(), 0u);
    EXPECT_FALSE(group.empty());
    EXPECT_FALSE(group.sameKey(blank.data()));
    EXPECT_EQ(put, (std::vector<std::string>{"9\n", "3\n", "5\n"}));
    EXPECT_EQ(equal, (std::vector<bool>{false, true, true}));
    EXPECT_EQ(group.flush(take), 0);
    EXPECT_TRUE(group.empty());
    EXPECT_EQ(put.size(), 3u);
  }
  tqzMainTerm(context);
  bindThread(nullptr);
  uselocale(previous);
  freelocale(english);
}

// The UTF-8 rules by code points: a lead byte's length, the bits gathered, the shortest
// form, no surrogates, nothing past U+10FFFF.
bool wellFormedByCodePoints(const std::string &text) {
  size_t k = 0;
  while (k < text.size()) {
    auto c = static_cast<unsigned char>(text[k]);
    size_t length = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    if (length == 0 || k + length > text.size())
      return false;
    uint32_t point = length == 1 ? c : c & (0x7F >> length);
    for (size_t n = 1; n < length; ++n) {
      auto b = static_cast<unsigned char>(text[k + n]);
      if ((b & 0xC0) != 0x80)
        return false;
      point = point << 6 | (b & 0x3F);
    }
    static const uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (point < smallest[length] || (point >= 0xD800 && point <= 0xDFFF) || point > 0x10FFFF)
      return false;
    k += length;
  }
  return true;
}

TEST(Utf8Check, AgreesWithTheRulesOfCodePoints) {
  // Each case at every place in a text of ASCII that crosses the 16-byte blocks.
  const std::vector<std::pair<std::string, bool>> cases = {
      {"", true},
      {"a", true},
      {"\xC3\xA9", true},              // é
      {"\xE2\x82\xAC", true},          // €
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\xED\x9F\xBF", true},          // U+D7FF
      {"\xEE\x80\x80", true},          // U+E000
      {"\xC2\x80", true},              // U+0080
      {"\xE0\xA0\x80", true},          // U+0800
      {"\xF0\x90\x80\x80", true},      // U+10000
      {"\xC3", false},                 // cut
      {"\xE2\x82", false},             // cut
      {"\xF0\x9F\x98", false},         // cut
      {"\xA9", false},                 // a continuation alone
      {"\xC3\xA9\xA9", false},         // one continuation too many
      {"\xC0\xAF", false},             // shorter form
      {"\xC1\xBF", false},             // shorter form
      {"\xE0\x9F\xBF", false},         // shorter form
      {"\xF0\x8F\xBF\xBF", false},     // shorter form
      {"\xED\xA0\x80", false},         // surrogate
      {"\xED\xBF\xBF", false},         // surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\xF5\x80\x80\x80", false},     // past U+10FFFF
      {"\xF8\x88\x80\x80\x80", false}, // five bytes
      {"\xFF", false},
      {"\xC3" "a", false},             // a lead byte before ASCII
      {"\xE2\x82" "a", false},
      {"\xE2" "a\x82", false},
  };
  for (const auto &[piece, valid] : cases) {
    ASSERT_EQ(wellFormedByCodePoints(piece), valid) << "the rules of the test: " << piece;
    for (size_t before = 0; before < 40; ++before) {
      for (size_t after : {0, 1, 5, 17}) {
        std::string text = std::string(before, 'x') + piece + std::string(after, 'y');
        EXPECT_EQ(wellFormedUtf8Text(text.data(), text.data() + text.size()), valid)
            << "case " << ::testing::PrintToString(piece) << " after " << before
            << " bytes, before " << after;
      }
    }
  }
  // Texts of whole characters and stray bytes at random, of every length up to 80.
  std::mt19937 random(7);
  const std::vector<std::string> pieces = {"a", "Z", " ", "\xC3\xA9", "\xE2\x82\xAC",
                                           "\xF0\x9F\x98\x80", "\xED\x9F\xBF", "\xF4\x8F\xBF\xBF"};
  size_t wrong = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    size_t length = random() % 80;
    while (text.size() < length) {
      if (random() % 40 == 0)
        text += static_cast<char>(random() % 256);
      else
        text += pieces[random() % pieces.size()];
    }
    bool expected = wellFormedByCodePoints(text);
    wrong += expected ? 0 : 1;
    ASSERT_EQ(wellFormedUtf8Text(text.data(), text.data() + text.size()), expected)
        << ::testing::PrintToString(text);
  }
  EXPECT_GT(wrong, 1000u); // both answers were tried
}

} // namespace
