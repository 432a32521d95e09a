// Locals marked address-taken lose the mark after an early level-3 walk only
// when every use of their address is the address of a load or a store.
#include "opt_fixture.h"

#include "il/transform1.h"

#include <functional>
#include <string>

namespace {

constexpr uint32_t kAddressTaken = 0x10000000;

class EscapingAddresses : public opttest::OptFixture {
protected:
  // Makes a marked local of the current procedure. proc_ becomes its parent, so the entry has to
  // exist before this is called.
  IlSymbol *local(const char *name) {
    IlSymbol *s = var(name);
    s->storage_class = 1;
    s->parent = proc_;
    s->storage_attributes |= kAddressTaken;
    return s;
  }
  IlNode *address(IlSymbol *s) { return cgtest::il_node(29, 4, 4, {}, s); }
  IlNode *iload(IlNode *a) { return cgtest::il_node(6, 5, 4, {a}); }
  // The value is operand 0 and the address operand 1. An address in the first place is itself
  // stored away; in the second it is only written through.
  IlNode *istore(IlNode *value, IlNode *a) { return stmt(cgtest::il_node(26, 5, 4, {value, a})); }
  IlNode *eval(IlNode *v) { return stmt(cgtest::il_node(52, v->data_type, v->size, {v})); }
  IlNode *call(IlNode *argument) {
    return cgtest::il_node(39, 5, 4, {argument}, cgtest::declare_procedure("f", 0));
  }
  // Whether `a` keeps its mark once STATEMENTS (made after the entry) were
  // looked a
  bool kept(const std::function<std::vector<IlNode *>(IlSymbol *)> &statements) {
    // The entry comes before the local, which needs proc_, and before the statements, whose maker
    // may also use proc_.
    IlNode *e = entry();
    IlSymbol *a = local("a");
    std::vector<IlNode *> list = statements(a);
    IlBlock *b = block({e});
    for (IlNode *s : list)
      il_append_stmt(&b->first, s);
    walk_release_unescaped_addresses(first_);
    return (a->storage_attributes & kAddressTaken) != 0;
  }
};

TEST_F(EscapingAddresses, LoadsAndStoresThroughTheAddressRelease) {
  // Each use has its own address node directly under a load or a store, so the mark goes.
  EXPECT_FALSE(kept([&](IlSymbol *a) {
    return std::vector<IlNode *>{store("r", iload(address(a))), istore(k(3), address(a))};
  }));
}

struct Row {
  const char *what;
  std::function<std::vector<IlNode *>(IlSymbol *)> make;
};

TEST_F(EscapingAddresses, AnyOtherUseKeepsTheMark) {
  const Row rows[] = {
      {"call argument",
       [this](IlSymbol *a) { return std::vector<IlNode *>{eval(call(address(a)))}; }},
      {"stored in a variable",
       [this](IlSymbol *a) { return std::vector<IlNode *>{store("p", address(a))}; }},
      {"stored through a pointer",
       [this](IlSymbol *a) { return std::vector<IlNode *>{istore(address(a), load("p", 4))}; }},
      {"offset by address arithmetic",
       [this](IlSymbol *a) {
         // The load's operand is the sum, not the address node itself, so this does not count as a
         // plain load.
         return std::vector<IlNode *>{store("r", iload(op(94, k(4), address(a), 4)))};
       }},
      {"compared",
       [this](IlSymbol *a) {
         return std::vector<IlNode *>{store("r", op(18, k(0, 4), address(a)))};
       }},
      {"shared by two loads",
       [this](IlSymbol *a) {
         // Both users are loads, yet the mark stays because they share one address node. The
         // counts are set to 2 by hand to record the two users; the releasing test above builds a
         // separate node for each use.
         IlNode *x = address(a);
         IlNode *l1 = iload(x), *l2 = iload(x);
         x->use_count = x->ref_count = 2;
         return std::vector<IlNode *>{store("r", l1), store("s", l2)};
       }},
      {"a member's address passed on",
       [this](IlSymbol *a) {
         // The variable a is only loaded from, but m is a member with a as its parent, so letting
         // m's address out must keep the mark on a.
         IlSymbol *m = var("m");
         m->storage_class = 1;
         m->parent = a;
         m->flags |= SYM_MEMBER;
         return std::vector<IlNode *>{store("r", iload(address(a))), eval(call(address(m)))};
       }},
  };
  for (const Row &row : rows) {
    SCOPED_TRACE(row.what);
    // Each row gets a freshly set up fixture, and clearing first_ keeps the previous row's blocks
    // out of the new procedure.
    TearDown();
    SetUp();
    first_ = nullptr;
    EXPECT_TRUE(kept(row.make));
  }
}

// A procedure that calls procedures nested in it keeps every mark: they
// reach its frame without an address.
TEST_F(EscapingAddresses, CallsIntoNestedProceduresKeepTheMarks) {
  EXPECT_TRUE(kept([&](IlSymbol *a) {
    // Set inside the maker because proc_ is there only once kept() has made the entry. The load
    // alone would release the mark, so the flag is what keeps it.
    proc_set_flags(proc_->proc(), PF_CALLS_DEEPER);
    return std::vector<IlNode *>{store("r", iload(address(a)))};
  }));
}

} // namespace
