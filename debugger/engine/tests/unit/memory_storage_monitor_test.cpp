// The engine's storage monitor over scripted debuggee memory: lines, change
// reports, styles, ranges, updates, closing and address expressions.
#include "model/storage/memory_storage_monitor.hpp"

#include "codec/epdc_constants.hpp"
#include "codec/epdc_wire_stream.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// The tests drive a Memory_Storage_Monitor with requests built byte by byte, while its services
// are faked over one shared World. The monitor asks Fake_Services for a watch on an address range;
// World::stop makes the watches read again, and a watch whose blocks differ calls its clients'
// contents_changed. The monitor then reports itself through the services, and the tests compare
// its change flags, changed lines and line texts with the World's lists of watches, reports,
// writes and followed monitors. A report's flags add to those already set, so tests clear the
// report list and mask the flags before the step they examine.
constexpr uint32_t page = 0x100;

// Debuggee memory in pages; a page that is not readable reads nothing.
struct World {
  // Addresses missing here read as 0. Readability is kept apart in unreadable_pages, so at()
  // answers a value even for an unreadable address and callers must ask readable() first.
  std::map<uint32_t, uint8_t> bytes;
  std::set<uint32_t> unreadable_pages;
  std::set<uint32_t> code_pages;
  // Owns its watches by raw pointer: Fake_Services::watch adds one and Fake_Services::drop erases
  // and deletes it. An empty list after a test step therefore shows that the monitor gave its
  // watch back.
  std::vector<class Fake_Watch *> watches;
  std::vector<Storage_Change_Source *> reports;
  std::vector<EPDC_Storage *> followed;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> writes;
  uint32_t current_thread = 1;
  std::set<uint32_t> threads = {1, 2};
  uint32_t refreshes = 0;
  std::set<uint32_t> refused_styles;
  bool code_writes = false;
  bool dbcs = false;
  // Address expressions: text -> address text, or a code.
  std::map<std::string, std::string> addresses;
  // While this is not 0, each evaluation fails with it and with refused_text, before the text is
  // looked up in addresses.
  uint32_t refused_code = 0;
  IString refused_text;
  uint32_t evaluated_thread = 0; // the thread of the last evaluation
  class Fake_Expression *last_context = nullptr;

  // Pages are named by number, not by address: 0x1200 / 0x100 is 0x12, so inserting 0x12 makes
  // 0x1200 to 0x12FF unreadable.
  bool readable(uint32_t a) const { return unreadable_pages.count(a / page) == 0; }
  uint8_t at(uint32_t a) const {
    auto it = bytes.find(a);
    return it == bytes.end() ? 0 : it->second;
  }
  void set(uint32_t a, std::vector<uint8_t> values) {
    for (uint8_t v : values)
      bytes[a++] = v;
  }
  void stop(); // every watch reads again
};

class Fake_Watch : public Memory_Watch {
public:
  Fake_Watch(World *world, uint32_t start, uint32_t length)
      : world_(world), start(start), length(length) {
    // The blocks are filled before a client can register, so this first reading notifies nobody;
    // refresh later compares against it.
    build();
  }
  void add_client(Memory_Watch_Client *client) override { clients.push_back(client); }
  std::vector<Memory_Watch_Block> blocks() const override {
    std::vector<Memory_Watch_Block> out;
    // The block pointers lead into blocks_ and hold only until the next build(), which clears that
    // vector.
    for (const Block &b : blocks_)
      out.push_back({b.bytes.data(), uint32_t(b.bytes.size()), b.status});
    return out;
  }
  // Readable and unreadable stretches split at page bounds.
  void build() {
    blocks_.clear();
    for (uint32_t i = 0; i < length; ++i) {
      uint32_t a = start + i;
      uint32_t status = world_->readable(a) ? 1 : 0;
      // A new block starts only where readability changes, so a readable run over several pages
      // stays one block. For 80 bytes from 0x11D0 with page 0x12 unreadable, this gives 48
      // readable bytes up to 0x11FF and then 32 unreadable ones.
      if (blocks_.empty() || blocks_.back().status != status)
        blocks_.push_back({{}, status});
      // Unreadable bytes are stored as 0 whatever the map holds, so a change beneath an unreadable
      // page makes no difference when refresh compares.
      blocks_.back().bytes.push_back(status ? world_->at(a) : 0);
    }
  }
  void refresh() {
    // The comparison covers status as well as bytes, so a page that merely becomes unreadable also
    // counts as a change. When both readings are equal, no client is called.
    auto old = blocks_;
    build();
    if (old != blocks_)
      for (Memory_Watch_Client *c : clients)
        c->contents_changed();
  }

  struct Block {
    std::vector<uint8_t> bytes;
    uint32_t status;
    bool operator==(const Block &) const = default;
  };
  World *world_;
  uint32_t start, length;
  std::vector<Block> blocks_;
  std::vector<Memory_Watch_Client *> clients;
};

void World::stop() {
  // A client told of a change may ask for a new watch or drop one, which changes the vector. The
  // loop runs over a copy so that its iterators stay valid.
  for (Fake_Watch *w : std::vector<Fake_Watch *>(watches))
    w->refresh();
}

// Stands for an evaluated address expression. It keeps the text and looks it up afresh on each
// address_text call, so a test moves the expression by changing World::addresses and makes it fail
// by erasing the entry.
class Fake_Expression : public Storage_Expression {
public:
  Fake_Expression(World *world, std::string text) : world_(world), text_(std::move(text)) {}
  ~Fake_Expression() override {
    // Clears the World's raw pointer only if it still names this object; a later evaluation may
    // already have replaced it.
    if (world_->last_context == this)
      world_->last_context = nullptr;
  }
  bool depends_on(EPDC_Module *module) const override { return module == module_; }
  uint32_t address_text(IString &text, uint32_t) override {
    auto it = world_->addresses.find(text_);
    if (it == world_->addresses.end())
      return EPDC_RC_NOT_EVALUATED;
    text = it->second;
    return 0;
  }
  // A made-up pointer that is only compared, never followed. A test passes the same 0x10 to
  // forget_module to make the monitor give up this expression.
  EPDC_Module *module_ = reinterpret_cast<EPDC_Module *>(0x10);

private:
  World *world_;
  std::string text_;
};

class Fake_Services : public Storage_Monitor_Services {
public:
  explicit Fake_Services(World *world) : w(world) {}
  Memory_Watch *watch(uint32_t start, uint32_t length) override {
    w->watches.push_back(new Fake_Watch(w, start, length));
    return w->watches.back();
  }
  void drop(Memory_Watch *watch) override {
    // The watch leaves the list before its clients hear watch_ended, and is deleted only after the
    // loop, which still reads its client list. Dropping an unknown or already dropped watch fails
    // the test here.
    auto it = std::find(w->watches.begin(), w->watches.end(), watch);
    ASSERT_NE(it, w->watches.end());
    Fake_Watch *fake = *it;
    w->watches.erase(it);
    for (Memory_Watch_Client *c : fake->clients)
      c->watch_ended();
    delete fake;
  }
  bool in_code(uint32_t address) override { return w->code_pages.count(address / page) != 0; }
  uint32_t write(uint32_t address, const uint8_t *bytes, uint32_t count) override {
    // The whole range is checked first, so a write is all or nothing: one unreadable byte gives 0,
    // with nothing stored or recorded. Watches do not see a successful write until refresh_views
    // makes them read again.
    for (uint32_t i = 0; i < count; ++i)
      if (!w->readable(address + i))
        return 0;
    w->writes.push_back({address, std::vector<uint8_t>(bytes, bytes + count)});
    w->set(address, std::vector<uint8_t>(bytes, bytes + count));
    return count;
  }
  std::optional<std::string> segmented_address(uint32_t address) override {
    char text[16];
    // The selector is fixed and only the low 16 bits of the address are kept, so 0x1100 becomes
    // "002B:1100".
    std::snprintf(text, sizeof text, "%4.4X:%4.4X", 0x2B, address & 0xFFFF);
    return std::string(text);
  }
  std::optional<uint32_t> parse_address(const IString &text) override {
    unsigned selector = 0, offset = 0;
    // Both halves must be present: "002B:1300" gives 0x1300 with the selector discarded, while a
    // plain "1300" fills one field only and gives nothing.
    if (std::sscanf(text.str().c_str(), "%x:%x", &selector, &offset) != 2)
      return std::nullopt;
    return offset;
  }
  uint32_t find_thread(uint32_t identifier) override {
    // 0 asks for the current thread and is also the answer for an unknown one, so a World whose
    // current_thread is 0 has no thread to offer.
    if (identifier == 0)
      return w->current_thread;
    return w->threads.count(identifier) ? identifier : 0;
  }
  uint32_t evaluate_address(IString &address, const IString &text, EPDC_View_Location &, uint32_t &,
                            uint32_t thread, IString &error_text,
                            std::unique_ptr<Storage_Expression> &context) override {
    // The thread is noted before any refusal, so a test can see which thread an evaluation was
    // given even when it fails. Address and context are set only on success; a refused evaluation
    // leaves the caller's context as it was.
    w->evaluated_thread = thread;
    if (w->refused_code != 0) {
      error_text = w->refused_text;
      return w->refused_code;
    }
    auto it = w->addresses.find(text.str());
    if (it == w->addresses.end())
      return EPDC_RC_NOT_EVALUATED;
    address = it->second;
    auto expression = std::make_unique<Fake_Expression>(w, text.str());
    w->last_context = expression.get();
    context = std::move(expression);
    return 0;
  }
  void follow(EPDC_Storage *storage) override { w->followed.push_back(storage); }
  void unfollow(EPDC_Storage *storage) override {
    auto it = std::find(w->followed.begin(), w->followed.end(), storage);
    ASSERT_NE(it, w->followed.end());
    w->followed.erase(it);
  }
  void refresh_views() override {
    // After an update the monitor asks for this refresh, and the stop lets the watches pick up the
    // bytes just written.
    ++w->refreshes;
    w->stop();
  }
  void report(Storage_Change_Source *monitor) override { w->reports.push_back(monitor); }
  void withdraw(Storage_Change_Source *monitor) override { std::erase(w->reports, monitor); }
  char replacement_char() override { return '.'; }
  bool accepts_address_style(uint32_t style) override { return style < 4; }
  bool accepts_display_style(uint32_t style) override {
    return w->refused_styles.count(style) == 0;
  }
  bool allows_code_writes() override { return w->code_writes; }
  bool dbcs_enabled() override { return w->dbcs; }
  bool is_dbcs_lead_byte(uint8_t byte) override { return byte >= 0x81 && byte <= 0x9F; }

  World *w;
};

// A request: 8 header bytes, then the fields; texts and records placed
// after them at the offsets the fields give.
class Request {
public:
  Request() : bytes_(8, 0) {}
  Request &u32(uint32_t v) {
    // Numbers go into the packet with the high byte first, whatever the byte order of the machine
    // running the tests.
    for (int s = 24; s >= 0; s -= 8)
      bytes_.push_back(uint8_t(v >> s));
    return *this;
  }
  Request &u16(uint16_t v) {
    bytes_.push_back(uint8_t(v >> 8));
    bytes_.push_back(uint8_t(v));
    return *this;
  }
  Request &text(const std::string &t) {
    // A text is a two-byte length followed by its bytes, without a terminator; "1100" takes 6
    // bytes.
    u16(uint16_t(t.size()));
    bytes_.insert(bytes_.end(), t.begin(), t.end());
    return *this;
  }
  // Counts the 8 header bytes, so its value before an append is the packet offset of what is
  // appended next. The offset fields are filled from it.
  uint32_t size() const { return uint32_t(bytes_.size()); }
  // Overwrites the u32 at an offset: the offset fields once their targets
  // are known.
  void patch(uint32_t at, uint32_t v) {
    // Writes in the same byte order as u32. The four bytes must already be in the request, because
    // patch does not extend it.
    for (int i = 0; i < 4; ++i)
      bytes_[at + i] = uint8_t(v >> (24 - 8 * i));
  }
  std::unique_ptr<EPDC_Wire_Stream> stream(uint32_t position) const {
    auto s = std::make_unique<EPDC_Wire_Stream>(EPDC_PACKET_REQUEST, size(), bytes_.data(),
                                                EPDC_TEXT_AS_IS);
    s->seek(position);
    return s;
  }

private:
  std::vector<uint8_t> bytes_;
};

// The open request's body, with an expression record when TEXT is given.
Request open_request(int32_t first, int32_t last, uint16_t address_style, uint16_t style,
                     uint32_t units, uint32_t enablement, const std::string *text = nullptr,
                     uint32_t thread = 0) {
  Request r;
  // With the header, the fields lie at 8 (first line), 12 (last line), 16 and 18 (styles), 20
  // (units), 24 (enablement) and 28 (offset of the expression record). The last stays 0 when there
  // is no expression.
  r.u32(uint32_t(first)).u32(uint32_t(last)).u16(address_style).u16(style).u32(units);
  r.u32(enablement).u32(0);
  if (text != nullptr) {
    // The record starts at 32 and takes 16 bytes: location offset, text offset, thread and a zero.
    // The location follows at 48 with 12 bytes and the text at 60; the first two words are patched
    // once those places are known.
    uint32_t record = r.size();
    r.patch(28, record);
    r.u32(0).u32(0).u32(thread).u32(0);
    uint32_t location = r.size();
    r.u32(0x00010001).u32(1).u32(12);
    uint32_t text_at = r.size();
    r.text(*text);
    r.patch(record, location);
    r.patch(record + 4, text_at);
  }
  return r;
}

class Storage_Monitor_Test : public ::testing::Test {
protected:
  void SetUp() override {
    // Because 7 is odd, the 256 bytes of a page all differ, so a line read from a wrong address
    // within the page shows wrong contents. The byte at 0x1100 is 3.
    for (uint32_t a = 0x1000; a < 0x1400; ++a)
      world.bytes[a] = uint8_t(a * 7 + 3);
  }
  std::unique_ptr<Memory_Storage_Monitor> make(uint32_t identifier = 1) {
    // Each monitor owns its own services object, but all of them share the fixture's World. The
    // World outlives the monitors local to a test, whose destructors still drop watches and
    // withdraw reports.
    return std::make_unique<Memory_Storage_Monitor>(identifier,
                                                    std::make_unique<Fake_Services>(&world));
  }
  // Opens a monitor on BASE through an expression that gives it.
  std::unique_ptr<Memory_Storage_Monitor> opened(int32_t first, int32_t last, uint16_t style,
                                                 uint32_t units, uint32_t base = 0x1100,
                                                 uint16_t address_style = 1,
                                                 uint32_t enablement = 0x80000000) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%8.8X", unsigned(base));
    world.addresses["base"] = text;
    std::string expression = "base";
    auto m = make();
    IString error;
    Request r = open_request(first, last, address_style, style, units, enablement, &expression);
    EXPECT_EQ(m->open(*r.stream(8), error), 0u);
    return m;
  }
  std::string line(Memory_Storage_Monitor &m, uint32_t p, uint32_t column) {
    return m.line_text(p, column).str();
  }

  World world;
};

TEST_F(Storage_Monitor_Test, RangeAroundTheBaseShowsItsLines) {
  // Lines are counted relative to the base: two lines of 16 bytes before 0x1100 start the watch at
  // 0x10E0, and lines -2 to 2 make 5 * 16 = 80 bytes.
  auto m = opened(-2, 2, 1, 16);
  EXPECT_EQ(m->base_text().str(), "00001100");
  EXPECT_EQ(m->changed_line_count(), 5u);
  EXPECT_EQ(m->first_changed_line(), 0u);
  EXPECT_EQ(m->change_flags(), 0x2000 | 0x4000 | 0x0800);
  ASSERT_EQ(world.watches.size(), 1u);
  EXPECT_EQ(world.watches[0]->start, 0x10E0u);
  EXPECT_EQ(world.watches[0]->length, 80u);
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(world.reports[0], static_cast<Storage_Change_Source *>(m.get()));
  // line_text counts lines from 1, while first_changed_line counts from 0. Columns 1 and 2 are for
  // addresses, 3 holds the units and 4 their characters.
  for (uint32_t p = 1; p <= 5; ++p) {
    uint32_t address = 0x10E0 + (p - 1) * 16;
    char expected[16];
    std::snprintf(expected, sizeof expected, "%8.8X", address);
    EXPECT_EQ(line(*m, p, 1), expected);
    std::string hex, chars;
    for (uint32_t i = 0; i < 16; ++i) {
      uint8_t b = world.at(address + i);
      char two[3];
      std::snprintf(two, sizeof two, "%2.2X", b);
      hex += two;
      chars += b >= 0x20 && b < 0x7F ? char(b) : '.';
      EXPECT_EQ(m->unit_attribute(p, i), 7);
    }
    EXPECT_EQ(line(*m, p, 3), hex);
    EXPECT_EQ(line(*m, p, 4), chars);
  }
  // The base address is on the third line.
  EXPECT_EQ(line(*m, 3, 1), "00001100");
  EXPECT_EQ(line(*m, 6, 1), "");
}

TEST_F(Storage_Monitor_Test, ExtendedFloatsTakeSixteenBytesPerUnit) {
  // Two units of 16 bytes make 32 bytes per line and 64 for both lines. A unit is shown 28
  // characters wide, hence 56 characters for a line.
  auto m = opened(0, 1, 11, 2);
  EXPECT_EQ(m->bytes_per_line(), 32u);
  EXPECT_EQ(world.watches[0]->length, 64u);
  EXPECT_EQ(m->unit_width(1), 28u);
  EXPECT_EQ(line(*m, 2, 3).size(), 56u);
}

TEST_F(Storage_Monitor_Test, ChangesReportTheirLines) {
  auto m = opened(-2, 2, 1, 16);
  world.reports.clear();
  // Drops the flags of the opening report and keeps only 0x2000, so the flags checked below come
  // from the change itself.
  m->set_change_flags(m->change_flags() & 0x2000);
  // Identical memory: nothing.
  world.stop();
  EXPECT_TRUE(world.reports.empty());
  // One changed byte: its one line.
  world.bytes[0x1105] ^= 0xFF;
  world.stop();
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->first_changed_line(), 2u);
  EXPECT_EQ(m->changed_line_count(), 1u);
  EXPECT_EQ(m->change_flags(), 0x2000 | 0x0800 | 0x0080);
  EXPECT_EQ(line(*m, 1, 1), "00001100");
  EXPECT_EQ(line(*m, 1, 3).substr(10, 2), [&] {
    char two[3];
    std::snprintf(two, sizeof two, "%2.2X", world.at(0x1105));
    return std::string(two);
  }());
  // Bytes on the first and last lines: all lines between.
  world.reports.clear();
  m->set_change_flags(0x2000);
  world.bytes[0x10E0] ^= 1;
  world.bytes[0x112F] ^= 1;
  world.stop();
  EXPECT_EQ(m->first_changed_line(), 0u);
  EXPECT_EQ(m->changed_line_count(), 5u);
}

TEST_F(Storage_Monitor_Test, ABlockTurningUnreadableReportsAllLines) {
  auto m = opened(-2, 2, 1, 16, 0x11F0);
  m->set_change_flags(0x2000);
  world.reports.clear();
  world.unreadable_pages.insert(0x12);
  world.stop();
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->change_flags(), 0x2000 | 0x0C80);
  // Only the last two of the five lines lose their memory, yet a changed block status reports the
  // whole range.
  EXPECT_EQ(m->changed_line_count(), 5u);
  EXPECT_EQ(m->state() & 4, 4);
  // Line 4 starts at 0x1200: question marks and attribute 0.
  EXPECT_EQ(line(*m, 4, 3), std::string(32, '?'));
  EXPECT_EQ(line(*m, 4, 4), std::string(16, '?'));
  EXPECT_EQ(m->unit_attribute(4, 0), 0);
  EXPECT_EQ(m->unit_attribute(3, 15), 7);
}

TEST_F(Storage_Monitor_Test, UpdateWritesParsedUnitsAndRefusesWhatItMust) {
  auto m = opened(0, 1, 1, 16, 0x1100);
  auto update = [&](uint32_t line_no, uint32_t unit, uint32_t column, const std::string &text,
                    const std::string &base = "1100") {
    Request r;
    // The identifier takes bytes 8 and 9, so the fields start at 10, where the stream handed to
    // update is placed. The base text then lies at 34, and the word at fields + 20 gives the
    // offset of the new text.
    r.u16(uint16_t(m->identifier()));
    uint32_t fields = r.size();
    r.u32(0).u32(line_no).u32(unit).u32(column).u32(0).u32(0);
    uint32_t base_at = r.size();
    r.text(base);
    uint32_t text_at = r.size();
    r.text(text);
    r.patch(fields, base_at);
    r.patch(fields + 20, text_at);
    return m->update(*r.stream(fields));
  };
  // update counts columns differently from line_text: 1 is the units and 2 the characters. Column
  // 3 is refused.
  EXPECT_EQ(update(0, 3, 3, "AB"), EPDC_RC_NOT_CHANGED);
  EXPECT_TRUE(world.writes.empty());
  EXPECT_EQ(update(1, 2, 1, " 4142 "), 0u);
  ASSERT_EQ(world.writes.size(), 1u);
  EXPECT_EQ(world.writes[0].first, 0x1112u);
  EXPECT_EQ(world.writes[0].second, (std::vector<uint8_t>{0x41, 0x42}));
  EXPECT_EQ(world.refreshes, 1u);
  // The write reached the monitor's copy through the refresh at the stop.
  EXPECT_EQ(m->first_changed_line(), 1u);
  ASSERT_EQ(m->changed_line_count(), 1u);
  EXPECT_EQ(line(*m, 1, 4).substr(2, 2), "AB");
  // Column 2 (characters) keeps its blanks.
  EXPECT_EQ(update(0, 0, 2, " z"), 0u);
  EXPECT_EQ(world.writes.back().second, (std::vector<uint8_t>{' ', 'z'}));
  // A text that does not parse answers EPDC_RC_NOT_CHANGED; the unit keeps its bytes.
  world.writes.clear();
  uint8_t before = world.at(0x1100);
  EXPECT_EQ(update(0, 0, 1, "4G"), EPDC_RC_NOT_CHANGED);
  EXPECT_EQ(world.at(0x1100), before);
  // A write is tolerated here provided it puts back the byte that was there.
  for (const auto &write : world.writes)
    EXPECT_EQ(write.second, std::vector<uint8_t>{before});
  world.writes.clear();
  // Three digits leave the second unit half given, and the whole text is refused, including the
  // complete "41".
  EXPECT_EQ(update(0, 0, 1, "414"), EPDC_RC_NOT_CHANGED);
  EXPECT_TRUE(world.writes.empty());
  // Into code: refused unless the session allows it.
  world.code_pages.insert(0x11);
  // The code check comes before the write: page 0x11 covers 0x1100, so nothing is written until
  // code_writes is set.
  EXPECT_EQ(update(0, 0, 1, "00"), EPDC_RC_NOT_ACCEPTED);
  EXPECT_TRUE(world.writes.empty());
  world.code_writes = true;
  EXPECT_EQ(update(0, 0, 1, "00"), 0u);
  EXPECT_EQ(world.writes.size(), 1u);
}

TEST_F(Storage_Monitor_Test, UpdateSkipsUnreadableUnitsAndWritesTheOtherRuns) {
  world.unreadable_pages.insert(0x12);
  auto m = opened(0, 0, 1, 16, 0x11F8);
  Request r;
  uint32_t fields = r.size();
  r.u32(0).u32(0).u32(4).u32(1).u32(0).u32(0);
  uint32_t base_at = r.size();
  r.text("11F8");
  uint32_t text_at = r.size();
  r.text("A1A2A3A4????B1");
  r.patch(fields, base_at);
  r.patch(fields + 20, text_at);
  EXPECT_EQ(m->update(*r.stream(fields)), EPDC_RC_NOT_CHANGED); // the last unit is unreadable
  ASSERT_EQ(world.writes.size(), 1u);
  EXPECT_EQ(world.writes[0].first, 0x11FCu);
  EXPECT_EQ(world.writes[0].second, (std::vector<uint8_t>{0xA1, 0xA2, 0xA3, 0xA4}));
}

TEST_F(Storage_Monitor_Test, UpdateOfADisabledMonitorIsRefused) {
  auto m = opened(0, 0, 1, 16, 0x1100, 1, 0);
  Request r;
  r.u32(20).u32(0).u32(0).u32(1).u32(0).u32(26).text("1100").text("00");
  EXPECT_EQ(m->update(*r.stream(8)), EPDC_RC_NOT_CHANGED);
  EXPECT_TRUE(world.writes.empty());
}

TEST_F(Storage_Monitor_Test, OpenRefusals) {
  struct Case {
    uint16_t address_style;
    std::string text;
    uint32_t thread;
    EPDC_Return_Code code;
  };
  // Nine hex digits do not fit a 32-bit address, so this text evaluates but its result is refused.
  world.addresses["long"] = "0x123456789";
  world.addresses["base"] = "0x00001000";
  // Each refused row breaks one rule: an address style the services reject, a blank text, a thread
  // outside {1, 2}, an unknown name, and an address that is too long. The last row shows that
  // naming the existing thread 2 is accepted.
  const Case cases[] = {
      {4, "base", 0, EPDC_RC_NOT_ACCEPTED},      {1, "   ", 0, EPDC_RC_REFUSED},
      {1, "base", 9, EPDC_RC_BAD_DISPLAY_STYLE}, {1, "nothing", 0, EPDC_RC_NOT_EVALUATED},
      {1, "long", 0, EPDC_RC_NOT_EVALUATED},     {1, "base", 2, EPDC_RC_OK},
  };
  for (const Case &c : cases) {
    auto m = make();
    IString error;
    Request r = open_request(0, 1, c.address_style, 1, 16, 0x80000000, &c.text, c.thread);
    EXPECT_EQ(m->open(*r.stream(8), error), c.code) << c.text;
    if (c.code != EPDC_RC_OK) {
      // After a refused open, enablement() answers the return code instead of the enablement word
      // that was requested.
      EXPECT_EQ(m->enablement(), c.code) << c.text;
    }
  }
  world.refused_styles.insert(7);
  {
    auto m = make();
    IString error;
    std::string text = "base";
    Request r = open_request(0, 1, 1, 7, 16, 0x80000000, &text);
    EXPECT_EQ(m->open(*r.stream(8), error), EPDC_RC_BAD_DISPLAY_STYLE);
  }
  world.refused_code = EPDC_RC_BAD_VIEW;
  world.refused_text = "no such name";
  auto m = make();
  IString error;
  std::string text = "x";
  Request r = open_request(0, 1, 1, 1, 16, 0x80000000, &text);
  EXPECT_EQ(m->open(*r.stream(8), error), EPDC_RC_BAD_VIEW);
  EXPECT_EQ(error.str(), "no such name");
}

TEST_F(Storage_Monitor_Test, OpenWithoutExpressionStartsAtZeroAndCutRequestsFailSafely) {
  auto m = make();
  IString error;
  Request r = open_request(0, 0, 1, 1, 4, 0x80000000);
  EXPECT_EQ(m->open(*r.stream(8), error), 0u);
  EXPECT_EQ(m->base_text().str(), "0");
  EXPECT_EQ(world.watches.at(0)->start, 0u);
  // A record offset past the end reads no expression.
  Request cut = open_request(0, 0, 1, 1, 4, 0x80000000);
  cut.patch(28, 5000);
  auto n = make(2);
  EXPECT_EQ(n->open(*cut.stream(8), error), 0u);
  EXPECT_FALSE(n->has_context());
}

TEST_F(Storage_Monitor_Test, FollowingMonitorMovesWithItsExpression) {
  // 0xC0000000 joins 0x80000000, which enables the monitor, with 0x40000000, which makes it follow
  // its expression.
  auto m = opened(0, 0, 1, 16, 0x1100, 1, 0xC0000000);
  ASSERT_EQ(world.followed.size(), 1u);
  EXPECT_TRUE(m->has_context());
  EXPECT_EQ(m->change_flags() & 0x0040, 0x0040);
  world.reports.clear();
  // Memory changes wait for the address refresh.
  world.bytes[0x1101] ^= 1;
  world.stop();
  EXPECT_TRUE(world.reports.empty());
  // The base is unchanged, so this refresh delivers the memory change that was held back at the
  // stop.
  m->refresh_address();
  EXPECT_EQ(world.reports.size(), 1u);
  // The expression moves: all lines from the new base.
  world.reports.clear();
  world.addresses["base"] = "0x00001200";
  m->refresh_address();
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->base_text().str(), "00001200");
  EXPECT_EQ(m->change_flags(), 0x2000 | 0x08C0 | 0x0400);
  EXPECT_EQ(world.watches.back()->start, 0x1200u);
  // No address any more: 0x20, contents kept.
  world.reports.clear();
  // The expression object still exists, but its next lookup finds no entry and answers
  // EPDC_RC_NOT_EVALUATED.
  world.addresses.erase("base");
  m->refresh_address();
  EXPECT_EQ(m->change_flags() & 0x0020, 0x0020);
  EXPECT_EQ(m->base_text().str(), "00001200");
  // The module goes: no context, no following.
  m->forget_module(reinterpret_cast<EPDC_Module *>(0x10));
  EXPECT_FALSE(m->has_context());
  EXPECT_TRUE(world.followed.empty());
  EXPECT_EQ(m->enablement() & 0x40000000, 0u);
}

TEST_F(Storage_Monitor_Test, SetRangeWithoutExpressionChangesOnlyTheEnablement) {
  auto m = opened(0, 0, 1, 16);
  Request r;
  // The last word is the record offset. Being 0, it means no expression, and the lines -3 to 3
  // sent with it are ignored.
  r.u32(uint32_t(-3)).u32(3).u32(0x80000000).u32(0);
  IString error;
  EXPECT_EQ(m->set_range(*r.stream(8), error), 0u);
  EXPECT_EQ(m->first_line(), 0);
  EXPECT_EQ(m->last_line(), 0);
  // With a record: the new range and base.
  world.addresses["there"] = "0x00001300";
  Request s;
  s.u32(uint32_t(-1)).u32(1).u32(0x80000000).u32(24);
  // The four fields end at 24, where the record starts; its 16 bytes put the location at 40, and
  // the location's 12 bytes put the text at 52. Changing the size of an earlier part means
  // changing these offsets.
  s.u32(40).u32(52).u32(0).u32(0);
  s.u32(0x00010001).u32(1).u32(3);
  s.text("there");
  EXPECT_EQ(m->set_range(*s.stream(8), error), 0u);
  EXPECT_EQ(m->first_line(), -1);
  EXPECT_EQ(m->last_line(), 1);
  EXPECT_EQ(m->base_text().str(), "00001300");
  EXPECT_EQ(m->changed_line_count(), 3u);
  EXPECT_EQ(m->change_flags() & 0x0C80, 0x0C80);
  // The new range starts one line before the new base: 0x1300 - 16 = 0x12F0.
  EXPECT_EQ(world.watches.back()->start, 0x12F0u);
  // A refused expression keeps the old context and answers its code.
  world.refused_code = EPDC_RC_NOT_EVALUATED;
  EXPECT_EQ(m->set_range(*s.stream(8), error), EPDC_RC_NOT_EVALUATED);
  EXPECT_TRUE(m->has_context());
}

// A view opened without an expression is given one later with thread 0:
// both requests evaluate in the current thread, a named thread stays.
TEST_F(Storage_Monitor_Test, AnExpressionForThreadZeroIsEvaluatedInTheCurrentThread) {
  world.current_thread = 2;
  world.addresses["there"] = "0x00001300";
  const auto range_request = [](uint32_t thread) {
    Request s;
    s.u32(0).u32(1).u32(0x80000000).u32(24);
    s.u32(40).u32(52).u32(thread).u32(0);
    s.u32(0).u32(0).u32(0);
    s.text("there");
    return s;
  };
  auto m = make();
  IString error;
  Request r = open_request(0, 0, 1, 1, 4, 0x80000000);
  ASSERT_EQ(m->open(*r.stream(8), error), 0u);
  EXPECT_EQ(m->base_text().str(), "0");
  // With thread 2 current, a request for thread 0 is evaluated in 2, while a request naming thread
  // 1 stays in 1.
  for (const auto &[thread, evaluated] : {std::pair{0u, 2u}, std::pair{1u, 1u}}) {
    world.evaluated_thread = 0;
    EXPECT_EQ(m->set_range(*range_request(thread).stream(8), error), 0u) << thread;
    EXPECT_EQ(world.evaluated_thread, evaluated) << thread;
    EXPECT_EQ(m->base_text().str(), "00001300");
  }
  world.evaluated_thread = 0;
  std::string text = "there";
  Request o = open_request(0, 0, 1, 1, 4, 0x80000000, &text, 0);
  EXPECT_EQ(make(2)->open(*o.stream(8), error), 0u);
  EXPECT_EQ(world.evaluated_thread, 2u);
  // No current thread: refused with EPDC_RC_BAD_DISPLAY_STYLE, nothing evaluated.
  world.current_thread = 0;
  world.evaluated_thread = 0;
  EXPECT_EQ(m->set_range(*range_request(0).stream(8), error), EPDC_RC_BAD_DISPLAY_STYLE);
  EXPECT_EQ(world.evaluated_thread, 0u);
}

TEST_F(Storage_Monitor_Test, ChangeStyleAppliesTheStylesAndReadsAgain) {
  auto m = opened(0, 1, 1, 16);
  Request r;
  // Address style 3, display style 8, 4 units per line and no anchor, so the base stays. Two lines
  // of four 4-byte units make the 32 bytes watched.
  r.u16(3).u16(8).u32(4).u32(0).u32(0).u32(0);
  EXPECT_EQ(m->change_style(*r.stream(8)), 0u);
  EXPECT_EQ(m->display_style(), 8u);
  EXPECT_EQ(m->address_style(), 3u);
  EXPECT_EQ(m->address_width(2), 9u);
  EXPECT_EQ(m->unit_width(1), 8u);
  EXPECT_EQ(m->change_flags() & 0x0C90, 0x0C90);
  EXPECT_EQ(world.watches.back()->length, 32u);
  EXPECT_EQ(line(*m, 1, 2), "002B:1100");
  char word[16];
  // The unit is shown as a number, low byte first in memory, so the byte at 0x1103 supplies the
  // first two digits.
  uint32_t v = world.at(0x1100) | world.at(0x1101) << 8 | world.at(0x1102) << 16 |
               uint32_t(world.at(0x1103)) << 24;
  std::snprintf(word, sizeof word, "%8.8X", v);
  EXPECT_EQ(line(*m, 1, 3).substr(0, 8), word);
  // An anchor with a prefix gives the new base.
  Request a;
  // The fields take 20 bytes after the header, which puts the anchor text at 28. The base text
  // keeps the digits without the prefix, "1200", and is not padded to eight digits as an evaluated
  // address is.
  a.u16(1).u16(1).u32(16).u32(28).u32(0).u32(0).text("0x1200");
  EXPECT_EQ(m->change_style(*a.stream(8)), 0u);
  EXPECT_EQ(m->base_text().str(), "1200");
  EXPECT_EQ(world.watches.back()->start, 0x1200u);
  // A selector:offset anchor goes through the process.
  Request s;
  s.u16(1).u16(1).u32(16).u32(28).u32(0).u32(0).text("002B:1300");
  EXPECT_EQ(m->change_style(*s.stream(8)), 0u);
  EXPECT_EQ(m->base_text().str(), "1300");
  Request bad;
  bad.u16(7).u16(1).u32(16).u32(0).u32(0).u32(0);
  EXPECT_EQ(m->change_style(*bad.stream(8)), EPDC_RC_NOT_ACCEPTED);
}

TEST_F(Storage_Monitor_Test, DisableAndEnable) {
  auto m = opened(0, 1, 1, 16);
  Request off;
  // The body is the enablement word alone. Without 0x80000000 the monitor drops its watch and has
  // no changed lines; enabling it creates a new watch and reports both lines.
  off.u32(0);
  m->set_enablement(*off.stream(8));
  EXPECT_TRUE(world.watches.empty());
  EXPECT_EQ(m->change_flags(), 0x1000);
  EXPECT_EQ(m->changed_line_count(), 0u);
  world.reports.clear();
  Request on;
  on.u32(0x80000000);
  m->set_enablement(*on.stream(8));
  EXPECT_EQ(world.watches.size(), 1u);
  EXPECT_EQ(m->change_flags(), 0x3000 | 0x0C80);
  EXPECT_EQ(m->changed_line_count(), 2u);
  EXPECT_EQ(world.reports.size(), 1u);
  // The same word again: nothing.
  m->set_enablement(*on.stream(8));
  EXPECT_EQ(world.reports.size(), 1u);
}

TEST_F(Storage_Monitor_Test, ClosedMonitorReportsItsDeletionOnce) {
  auto m = opened(0, 1, 1, 16);
  world.reports.clear();
  // The monitor must be marked before it is stopped: stop then reports the deletion and sets
  // deletion_listed.
  m->mark_closed();
  m->stop();
  EXPECT_TRUE(world.watches.empty());
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->change_flags(), 0xA000);
  EXPECT_EQ(m->changed_line_count(), 0u);
  EXPECT_TRUE(m->deletion_listed());
  // The change list owns it now.
  dispose_closed_storage(std::move(m));
  // Since the deletion is listed, dispose_closed_storage leaves the object alive, and whoever
  // takes the report must delete it. The cast goes back to the full type from the report's base
  // pointer.
  delete static_cast<Memory_Storage_Monitor *>(world.reports[0]);
}

TEST_F(Storage_Monitor_Test, UncollectedMonitorIsDisposedOfByItsTaker) {
  auto m = opened(0, 1, 1, 16);
  // A monitor that no longer collects adds no report when it closes, so no change list takes it
  // over and dispose_closed_storage receives it as its last owner.
  m->stop_collecting();
  EXPECT_TRUE(world.watches.empty());
  world.reports.clear();
  m->mark_closed();
  m->stop();
  EXPECT_TRUE(world.reports.empty());
  EXPECT_FALSE(m->deletion_listed());
  dispose_closed_storage(std::move(m));
}

TEST_F(Storage_Monitor_Test, StartCollectingReadsAgainAndReportsNew) {
  auto m = opened(0, 1, 1, 16);
  m->stop_collecting();
  world.reports.clear();
  m->start_collecting();
  EXPECT_EQ(world.watches.size(), 1u);
  EXPECT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->change_flags(), 0x2000 | 0x4800);
  EXPECT_EQ(m->changed_line_count(), 2u);
}

TEST_F(Storage_Monitor_Test, DestroyedMonitorLeavesNoWatchNoFollowingAndNoReport) {
  {
    // The monitor ends with the inner block while the World lives on, so what its destructor left
    // behind can be checked. The enablement is chosen to give it a watch, a followed entry and a
    // report to clean up.
    auto m = opened(0, 1, 1, 16, 0x1100, 1, 0xC0000000);
    EXPECT_EQ(world.watches.size(), 1u);
    EXPECT_EQ(world.followed.size(), 1u);
    EXPECT_EQ(world.reports.size(), 1u);
  }
  EXPECT_TRUE(world.watches.empty());
  EXPECT_TRUE(world.followed.empty());
  EXPECT_TRUE(world.reports.empty());
}

TEST_F(Storage_Monitor_Test, DoubleByteCharacterAcrossLinesReportsBothLines) {
  world.dbcs = true;
  world.set(0x1100, {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'});
  auto m = opened(0, 1, 2, 4);
  EXPECT_EQ(line(*m, 1, 3), "abcd");
  world.reports.clear();
  m->set_change_flags(0x2000);
  // The last byte of line 1 becomes a lead byte: line 2 starts inside it.
  world.bytes[0x1103] = 0x85;
  world.stop();
  ASSERT_EQ(world.reports.size(), 1u);
  EXPECT_EQ(m->first_changed_line(), 0u);
  EXPECT_EQ(m->changed_line_count(), 2u);
  EXPECT_EQ(m->line_flags(), (std::vector<uint8_t>{2, 1}));
  EXPECT_EQ(line(*m, 1, 3), "abc.");
  EXPECT_EQ(line(*m, 2, 3), ".fgh");
}

} // namespace

namespace {

TEST_F(Storage_Monitor_Test, HugeRangesAreRefusedNotRead) {
  struct Case {
    int32_t first, last;
    uint16_t style;
    uint32_t units;
    EPDC_Return_Code code;
  };
  // The first row spans 2^32 lines, a count that wraps to 0 in 32 bits. The second asks for 65537
  // lines of one byte and is refused, while 65536 lines of 16 bytes, 1 MiB in all, are accepted.
  // In the third a single line of 65537 units of 16 bytes goes 16 bytes over 1 MiB.
  const Case cases[] = {
      {-2147483647 - 1, 2147483647, 0, 1, EPDC_RC_NOT_ACCEPTED},
      {0, 0x10000, 1, 1, EPDC_RC_NOT_ACCEPTED},
      {0, 0, 11, 0x10001, EPDC_RC_NOT_ACCEPTED},
      {0, 0, 1, 0xFFFFFFFF, EPDC_RC_NOT_ACCEPTED},
      {0, 0xFFFF, 1, 16, EPDC_RC_OK},
      {-2, 2, 11, 16, EPDC_RC_OK},
  };
  for (const Case &c : cases) {
    auto m = make();
    IString error;
    Request r = open_request(c.first, c.last, 1, c.style, c.units, 0x80000000);
    EXPECT_EQ(m->open(*r.stream(8), error), c.code) << c.first << " " << c.last;
    if (c.code != EPDC_RC_OK) {
      EXPECT_TRUE(world.watches.empty());
    }
  }
  auto m = opened(0, 1, 1, 16);
  Request style;
  // Two lines of 0x100000 units at 16 bytes would be 32 MiB. The refusal must come before anything
  // is applied, so the display style is still 1.
  style.u16(1).u16(11).u32(0x100000).u32(0).u32(0).u32(0);
  EXPECT_EQ(m->change_style(*style.stream(8)), EPDC_RC_NOT_ACCEPTED);
  EXPECT_EQ(m->display_style(), 1u);
  world.addresses["there"] = "0x00001300";
  Request range;
  // The expression itself is valid, so the refusal comes from the range alone, and the monitor
  // keeps its old last line.
  range.u32(uint32_t(-0x7FFFFFFF)).u32(0x7FFFFFFF).u32(0x80000000).u32(24);
  range.u32(40).u32(52).u32(0).u32(0).u32(0x00010001).u32(1).u32(3).text("there");
  IString error;
  EXPECT_EQ(m->set_range(*range.stream(8), error), EPDC_RC_NOT_ACCEPTED);
  EXPECT_EQ(m->last_line(), 1);
}

} // namespace
