// Scope trees of mutated HLL units, and every service routine over a context
// of each scope: nothing read past a record, no sanitizer report.
#include "eval/evaluation_context.hpp"
#include "eval/scope_node.hpp"
#include "eval/services_routines.hpp"
#include "eval/symbol_entry.hpp"
#include "hll_fixture.hpp"
#include "idsl/module_address.hpp"
#include "readers/debug_info.hpp"

#include <random>

namespace {

using pefix::Bytes;
namespace hll = pefix::hll;

// Ties a scope to an optional parent context and owns the children it hands out. A pointer from
// child_context therefore stays valid until the context that made it is destroyed.
class Scope_Context : public Evaluation_Context {
public:
  explicit Scope_Context(Scope_Node *scope, Scope_Context *parent = nullptr)
      : scope_(scope), parent_(parent) {}
  Scope_Node *scope() override { return scope_; }
  uint32_t evaluate(Program_Thread *) override { return 0; }
  Evaluation_Context *parent_context() override { return parent_; }
  Evaluation_Context *child_context(Scope_Node *scope) override {
    // Makes a new child on each call, even for a scope asked for before. When the vector grows it
    // moves only the unique_ptrs, so contexts already handed out stay where they are.
    children_.push_back(std::make_unique<Scope_Context>(scope, this));
    return children_.back().get();
  }

private:
  Scope_Node *scope_;
  Scope_Context *parent_;
  std::vector<std::unique_ptr<Scope_Context>> children_;
};

// Procedures with a block, variables of several kinds, a label and a public.
std::vector<pefix::Subsection> unit_items() {
  uint16_t l = 4;
  auto plain = [&](uint32_t i) { return hll::type_index(l, hll::Index_Form::plain, i); };
  Bytes symbols = hll::join({
      hll::procedure(l, 0x01, 0x10, 0x30, "outer"),
      hll::symbol_record(l, 0x04, hll::join({u32_bytes(8), plain(0x82), hll::name(l, 1, "n")})),
      hll::symbol_record(l, 0x00,
                         hll::join({u32_bytes(0x18), u32_bytes(8), hll::name(l, 1, "blk")})),
      hll::symbol_record(
          l, 0x05, hll::join({u32_bytes(0x4), u16_bytes(2), plain(512), hll::name(l, 1, "s")})),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(l, 0x0B, hll::join({u32_bytes(0x20), Bytes{0}, hll::name(l, 1, "lbl")})),
      hll::symbol_record(l, 0x02, {}),
      hll::procedure(l, 0x01, 0x50, 0x10, "second"),
      hll::symbol_record(l, 0x02, {}),
      hll::symbol_record(
          l, 0x13, hll::join({u32_bytes(0x8), u16_bytes(2), plain(0x82), hll::name(l, 1, "p")})),
  });
  Bytes types =
      hll::type_record(l, 0x41, 1, hll::join({Bytes{0}, plain(0x82), hll::number(0x8B, 0)}));
  Bytes publics = hll::public_record(l, 0x10, 1, "_outer");
  // The order matters to the seeded test, which starts at item 1: the module subsection at index 0
  // is never changed, so the damage goes to the publics, types and symbols.
  return {{0x101, 1, pefix::hll_module(0, 0, 4, {{1, 0, 0x80}}, "u", false)},
          {0x102, 1, publics},
          {0x103, 1, types},
          {0x104, 1, symbols}};
}

class Services_Hostile_Test : public Image_Fixture {
protected:
  void SetUp() override {
    Image_Fixture::SetUp();
    items_ = unit_items();
    pefix::Image image = two_sections();
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, items_));
    // Turns the address of the debug data into a file offset: the raw start of section 1 plus the
    // distance of the debug data from the start of that section.
    uint32_t base = image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1);
    bytes_ = pefix::build(image);
    uint32_t at = 8;
    for (const pefix::Subsection &item : items_) {
      offsets_.push_back(base + at);
      // Each subsection takes its size rounded up to four bytes, so 5 bytes advance by (5 + 3) / 4
      // * 4 = 8. This must agree with the layout that nb_data writes, or the seeded changes land
      // in the wrong subsection.
      at += (static_cast<uint32_t>(item.data.size()) + 3) / 4 * 4;
    }
    file_ = path("services.exe");
  }

  // Every routine that reads scopes, for every scope of every unit; the
  // number of scopes walked.
  size_t exercise(const Bytes &bytes) {
    EXPECT_TRUE(pefix::write_file(file_, bytes));
    std::unique_ptr<Image_File> file = factory_.make_owned_file(IString(file_), nullptr);
    Module_Image *module = file->module_image();
    size_t scopes = 0;
    // A changed image may give no module at all; the loop then ends at once and the count is 0,
    // which is an accepted outcome.
    for (uint32_t u = 0; module != nullptr && u < module->debug_units().count(); ++u) {
      Debug_Module *unit = module->debug_units().at(u);
      Scope_Node top(nullptr, unit, nullptr);
      Scope_Context top_context(&top);
      for (Scope_Node *scope = &top; scope != nullptr; scope = scope->next_in_tree()) {
        ++scopes;
        // Each nested scope gets a context directly under the top one, however deep it lies in the
        // tree, so the parent chain has at most one step.
        Evaluation_Context *context =
            scope == &top ? &top_context : top_context.child_context(scope);
        call_routines(context);
        for (uint32_t offset = 0; offset < 0x80; offset += 8)
          scope_at_address(file->name(), &top, unit,
                           Module_Address(file->name(), 1, Unsigned_Bits(offset)));
      }
      unit->release_reader();
    }
    return scopes;
  }

  // Return codes are ignored except where a later call needs a result, because a changed unit may
  // give any of them. What counts is that each routine runs to its end.
  static void call_routines(Evaluation_Context *context) {
    using namespace services;
    const void *record = nullptr;
    uint16_t half = 0;
    uint32_t word = 0;
    DbgContext out = nullptr;
    DbgSymbolChain *chain = nullptr;
    get_context_mode(context, &half);
    get_context_type(context, &half);
    get_containing_context(context, &out, &word);
    get_module_context(context, &out);
    // Only a successful call leaves a record that the next two calls can use. get_block_entry then
    // takes that record as input and overwrites the same variable.
    if (get_context_symbol(context, &record) == done) {
      symbol_within_context(record, context);
      get_block_entry(context, record, &out, &record);
    }
    for (const char *name : {"outer", "n", "s", "blk", "lbl", "p", "OUTER", ""}) {
      search_symbol(context, name, 0, 0xFFFFFFFF, &record);
      search_symbol_list(context, name, 1, 0xFFFFFFFF, &chain);
      // Walked before the next name is searched, because a successful list search frees the chain
      // handed out earlier.
      for (DbgSymbolChain *cell = chain; cell != nullptr; cell = cell->next)
        symbol_within_context(cell->record, context);
    }
    search_symbol_by_address(context, 0, 0x82, 0xFFFFFFFF, &record);
    search_type(context, DbgTypeId{nullptr, 0x82}, &out);
  }

  std::vector<pefix::Subsection> items_;
  std::vector<uint32_t> offsets_;
  Bytes bytes_;
  std::string file_;
};

// Shows that the unchanged image is read in full. Without this count the seeded test could pass
// over images that never yield a scope.
TEST_F(Services_Hostile_Test, UnchangedUnitGivesItsScopes) {
  // The unit, the two procedures and the block.
  EXPECT_EQ(exercise(bytes_), 4u);
}

TEST_F(Services_Hostile_Test, SeededByteChangesOfEverySubsection) {
  // The fixed seed makes a failing round repeatable with the same standard library.
  std::mt19937 random(28);
  for (size_t item = 1; item < items_.size(); ++item) {
    SCOPED_TRACE(item);
    // Both bounds are inclusive, hence the size less one. An empty subsection would make that wrap
    // to a huge value, so each changed item must hold data.
    std::uniform_int_distribution<size_t> where(0, items_[item].data.size() - 1);
    for (int round = 0; round < 400; ++round) {
      // Starts again from the unchanged bytes, so each file differs from the good one in at most
      // one byte and changes do not pile up.
      Bytes bytes = bytes_;
      bytes[offsets_[item] + where(random)] = static_cast<uint8_t>(random());
      exercise(bytes);
      if (HasFatalFailure())
        return;
    }
  }
}

} // namespace
