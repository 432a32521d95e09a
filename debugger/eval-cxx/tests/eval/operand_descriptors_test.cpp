// The operand descriptors of compiled expression nodes: shared records, adjustments folded from
// constant operands, the chosen branch of a constant condition, element and member locations and
// the code-generation records of member locations, over a real program's fixture.
#include "eval/eval_scope.h"
#include "eval/front_end_embedding.h"
#include "eval_fixture.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_operand_desc.h"
#include "fe/fe_operand_setup.h"
#include "fe/fe_type.h"
#include "fe_test_tables.h"
#include "fixture_file.h"
#include "front_end_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace orx::cx {
namespace {

using fe::FeExpr;
using fe::FeIlObject;
using fe::FeOperandDesc;

// A descriptor that counts its destructions.
struct CountedDesc : FeOperandDesc {
  // Checks how compiled expression nodes obtain, share and release their operand descriptors. The
  // fixture class loads a probe program into the fake engine, starts the front end and compiles
  // text into node trees, from which collect and nodesOf pick the nodes to inspect. Descriptors
  // are reference counted, so tests compare pointers to show that two nodes hold one record and
  // read refCount to see who still holds it. Some tests look at what compiling left behind, others
  // call setUpOperands or generate again and check the change. Trees must be gone before the front
  // end shuts down.
  explicit CountedDesc(int &gone) : gone(gone) {}
  ~CountedDesc() override { ++gone; }
  int &gone;
};

// The nodes of a tree, operands before the node, left before right.
void collect(FeExpr *node, std::vector<FeExpr *> &out) {
  if (!node)
    return;
  // A conditional has three operands under names of its own, so it is walked separately from nodes
  // that use the three holders.
  if (auto *c = dynamic_cast<fe::FeConditionalExpr *>(node)) {
    collect(c->condition, out);
    collect(c->middle, out);
    collect(c->last, out);
  } else {
    // The holders are dereferenced unchecked: a node without such an operand must return a holder
    // that contains null, and the recursion ends there.
    collect(*node->leftHolder(), out);
    collect(*node->operandHolder(), out);
    collect(*node->rightHolder(), out);
  }
  // Adding the node after its operands makes the root the last entry and the leftmost leaf the
  // first. The tests depend on both.
  out.push_back(node);
}

// The match is by dynamic_cast, so asking for a base class also finds nodes of the classes derived
// from it. The order is that of collect.
template <class T> std::vector<T *> nodesOf(FeExpr *root) {
  std::vector<FeExpr *> all;
  collect(root, all);
  std::vector<T *> found;
  for (FeExpr *n : all)
    if (auto *t = dynamic_cast<T *>(n))
      found.push_back(t);
  return found;
}

// The text for null lets a table row state that no record is expected, and EXPECT_STREQ can
// compare it like any name.
const char *nameOf(const FeIlObject *o) { return o ? o->name : "(none)"; }

// The fixture evalfix.py makes from a g++ -m32 program run under qemu-i386, made once.
class CxOperandDescriptors : public EvalTest {
public:
  static void SetUpTestSuite() {
    std::string pattern = (std::filesystem::temp_directory_path() / "cxdescXXXXXX").string();
    // mkdtemp replaces the six X characters inside pattern itself, so the string holds the real
    // folder name afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    // The name is stored before the generator runs, so the folder can still be removed when a
    // later step fails.
    folder_ = new std::string(pattern);
    const char *src = std::getenv("ORX_SOURCE_DIR");
    ASSERT_NE(src, nullptr);
    const std::string command = std::string("/usr/bin/python3 ") + src +
                                "/tools/cxxeval/evalfix.py --out " + *folder_ + " > /dev/null";
    // A non-zero exit of the script ends the set-up here, and each test then fails when it cannot
    // open probe.fix.
    ASSERT_EQ(std::system(command.c_str()), 0);
  }
  static void TearDownTestSuite() {
    // folder_ is still null when no folder could be made, and then there is nothing to remove.
    if (folder_)
      std::filesystem::remove_all(*folder_);
    delete folder_;
    folder_ = nullptr;
  }

protected:
  void SetUp() override {
    EvalTest::SetUp();
    // A fatal failure in the suite's set-up does not by itself end the tests, so each one checks
    // for the folder before using it.
    ASSERT_NE(folder_, nullptr);
    std::ifstream in(*folder_ + "/probe.fix");
    ASSERT_TRUE(in.good());
    std::string error;
    ASSERT_TRUE(fixture.load(in, &error)) << error;
    // The context comes out of the loaded fixture, so loading has to come first. The start scope
    // below is made from the same context.
    evalState().currentContext = fixture.evaluationContext();
    ASSERT_EQ(feStart(), 1);
    ASSERT_EQ(makeStartScope(fixture.evaluationContext(), &start), 0);
  }
  void TearDown() override {
    // The trees go first, because their nodes point at front-end types that endFrontEnd then
    // forgets.
    comps.clear();
    endFrontEnd();
    EvalTest::TearDown();
  }
  // The checked and generated root of TEXT.
  FeExpr *compile(const std::string &text) {
    // Each compilation is kept until TearDown, so a root returned earlier stays valid when the
    // test compiles another text.
    comps.push_back(std::make_unique<FeCompilation>());
    uint8_t flag = 0;
    const char *type = compileExpression((text + " ").c_str(), start, &flag, *comps.back());
    // Compiling also runs the expression and can leave its value on the stack. The tests want the
    // tree alone.
    stackClear();
    EXPECT_NE(type, nullptr) << text << ": " << comps.back()->firstMessageText;
    // On failure the caller gets null and has to assert on it, since the expectation above does
    // not stop the test.
    return type ? comps.back()->holder : nullptr;
  }

  static std::string *folder_;
  cxfake::FixtureFile fixture{engine};
  EvalScope *start = nullptr;
  // Holding the compilations by pointer keeps them in place when the vector grows, so references
  // to them survive.
  std::vector<std::unique_ptr<FeCompilation>> comps;
};

std::string *CxOperandDescriptors::folder_ = nullptr;

TEST_F(CxOperandDescriptors, NodesSharingOneRecordDestroyItOnce) {
  int gone = 0;
  {
    // The inner block limits the life of this reference. Its end destroys the conversion together
    // with the constant below it.
    fe::FeExprRef convert(fe::makeConvertExpr(
        nullptr, fe::FeSrcPos{}, fe::feBuiltinType('l'),
        fe::makeIntConstExpr(nullptr, fe::FeSrcPos{}, 5, 0, fe::feBuiltinType('i'))));
    FeExpr *constant = *convert.node->operandHolder();
    ASSERT_NE(constant, nullptr);
    auto *shared = new CountedDesc(gone);
    // From here on the node's count keeps the record alive, and the test must not delete it.
    fe::feTakeOperandDesc(*constant, shared);
    int oldGone = 0;
    fe::feTakeOperandDesc(*convert.node, new CountedDesc(oldGone));
    convert.node->setUpOperands();
    EXPECT_EQ(oldGone, 1) << "the node's own record is released when it takes another";
    EXPECT_EQ(convert.node->operandDesc, shared);
    // The two holders are the constant and the conversion. Sharing passes on the record itself and
    // makes no copy.
    EXPECT_EQ(shared->refCount, 2);
    fe::feTakeOperandDesc(*constant, nullptr);
    EXPECT_EQ(gone, 0) << "one holder is left";
    EXPECT_EQ(shared->refCount, 1);
  }
  // Exactly 1 means the last holder destroyed the record and no second release followed.
  EXPECT_EQ(gone, 1);
}

TEST_F(CxOperandDescriptors, ConstantRightOperandFoldsIntoTheAdjustment) {
  // Folding applies the node's operator to the adjustment so far, which starts at 0, and the
  // constant. So (g_int - 1) * 5 gives -1 * 5 = -5, g_int | 6 gives 0 | 6 = 6, g_int == 0 gives 1
  // because 0 == 0, and g_int < -2 gives 0. In g_int + g_zero the right operand is a name, so
  // nothing is folded. The last row wraps in 32 bits: 0x7fffffff + 1 becomes INT32_MIN.
  const struct {
    const char *text;
    int32_t adjust;
    const char *base;
  } cases[] = {
      {"g_int + 3", 3, "g_int"},
      {"g_int - 3", -3, "g_int"},
      {"(g_int + 3) + 4", 7, "g_int"},
      {"(g_int - 1) * 5", -5, "g_int"},
      {"g_int | 6", 6, "g_int"},
      {"g_int == 0", 1, "g_int"},
      {"g_int < -2", 0, "g_int"},
      {"g_int && 1", 0, "g_int"},
      {"g_int + g_zero", 0, "g_int"},
      {"g_cell + 2", 2 * 4, "g_cell"}, // pointer arithmetic in bytes
      {"g_head - 1", -20, "g_head"},   // g++ lays a Node out in 20 bytes
      {"g_char + 0x7fffffff", 0x7fffffff, "g_char"},
      {"(g_int + 0x7fffffff) + 1", INT32_MIN, "g_int"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    FeExpr *root = compile(c.text);
    ASSERT_NE(root, nullptr);
    root->setUpOperands();
    FeOperandDesc *d = root->operandDesc;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->displacement, c.adjust);
    EXPECT_STREQ(nameOf(d->baseObject), c.base);
    // The leftmost name holds the very record the root holds.
    auto names = nodesOf<fe::FeNameExpr>(root);
    ASSERT_FALSE(names.empty());
    // Comparing pointers proves sharing, where comparing fields would also accept a copy.
    EXPECT_EQ(names.front()->operandDesc, d);
    // The count is a lower bound because nodes between the root and the name, such as the inner
    // sum of (g_int + 3) + 4, can hold the record too.
    EXPECT_GE(d->refCount, 2);
  }
}

TEST_F(CxOperandDescriptors, ConstantConditionTakesTheChosenBranch) {
  // A condition need not be a literal. In the last row 2 - 2 is 0, so the third operand is chosen,
  // and count + 1 in turn takes its base from count.
  const struct {
    const char *text;
    const char *base;
  } cases[] = {{"1 ? g_int : count", "g_int"},
               {"0 ? g_int : count", "count"},
               {"2 - 2 ? g_int : count + 1", "count"}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    FeExpr *root = compile(c.text);
    ASSERT_NE(root, nullptr);
    root->setUpOperands();
    ASSERT_NE(root->operandDesc, nullptr);
    EXPECT_STREQ(nameOf(root->operandDesc->baseObject), c.base);
  }
}

TEST_F(CxOperandDescriptors, ConversionsAndPointerMovesKeepTheOperandsRecord) {
  FeExpr *root = compile("(long)g_short");
  ASSERT_NE(root, nullptr);
  root->setUpOperands();
  ASSERT_NE(root->operandDesc, nullptr);
  EXPECT_STREQ(nameOf(root->operandDesc->baseObject), "g_short");

  // The generate's conversion completion: an operand without a descriptor gives a pointer
  // conversion one of its own type, and any other conversion none.
  fe::FeType *intPointer = fe::FeType::pointerTo(fe::feBuiltinType('i'), nullptr);
  fe::FeType *longType = fe::feBuiltinType('l');
  for (fe::FeType *type : {intPointer, longType}) {
    fe::FeExprRef convert(fe::makeConvertExpr(
        nullptr, fe::FeSrcPos{}, type,
        fe::makeIntConstExpr(nullptr, fe::FeSrcPos{}, 0, 0, fe::feBuiltinType('i'))));
    // The completion is called directly on a constant that was never generated, so the operand has
    // no descriptor to hand over.
    fe::feConversionCompletion(*convert.node, *convert.node->operandHolder());
    if (type->isPointer()) {
      ASSERT_NE(convert.node->operandDesc, nullptr);
      EXPECT_EQ(convert.node->operandDesc->type, type);
      EXPECT_EQ(convert.node->operandDesc->baseObject, nullptr);
    } else {
      EXPECT_EQ(convert.node->operandDesc, nullptr);
    }
  }

  // Moving to a base adds the base's offset to the adjustment, moving back subtracts it; the
  // second address-of class adds its offset word.
  const struct {
    int kind;
    int32_t adjust;
  } moves[] = {{0, 10 + 8}, {1, 10 - 8}, {2, 10 + 8}};
  for (const auto &m : moves) {
    SCOPED_TRACE(m.kind);
    fe::FeType *pointer = fe::FeType::pointerTo(fe::feBuiltinType('i'), nullptr);
    FeExpr *operand = fe::makeIntConstExpr(nullptr, fe::FeSrcPos{}, 0, 0, pointer);
    auto *own = FeOperandDesc::initFromType(pointer, false, false, false);
    // A start value of 10 makes the direction visible: adding 8 gives 18 and subtracting it gives
    // 2.
    own->displacement = 10;
    fe::feTakeOperandDesc(*operand, own);
    FeExpr *node = nullptr;
    if (m.kind == 0) {
      node = fe::makeBasePathConvertExpr(nullptr, fe::FeSrcPos{}, pointer, operand, 0, nullptr);
      // The factory gets a null path here, so the offset is written into the node by hand. The
      // address-of factory below takes it as an argument.
      static_cast<fe::FeBasePathConvertExpr *>(node)->offset = 8;
    } else if (m.kind == 1) {
      node = fe::makeReversePathConvertExpr(nullptr, fe::FeSrcPos{}, pointer, operand);
      static_cast<fe::FeReversePathConvertExpr *>(node)->offset = 8;
    } else {
      node = fe::makeAddressOfBaseExpr(nullptr, fe::FeSrcPos{}, operand, 0, 8);
    }
    // The reference owns the node and, through it, the operand and its descriptor. All of them go
    // at the end of the round.
    fe::FeExprRef held(node);
    node->setUpOperands();
    // The record is changed in place and not replaced, which is why own can still be read for the
    // new displacement.
    EXPECT_EQ(node->operandDesc, own);
    EXPECT_EQ(own->displacement, m.adjust);
  }

  // Generated, a pointer move (one that cannot meet null) holds its operand's descriptor.
  constexpr uint32_t kNeverNull = 0x01000000;
  for (int reverse = 0; reverse < 2; ++reverse) {
    SCOPED_TRACE(reverse);
    FeExpr *operand = fe::makeIntConstExpr(nullptr, fe::FeSrcPos{}, 0x1000, 0, intPointer);
    FeExpr *node = reverse ? fe::makeReversePathConvertExpr(nullptr, fe::FeSrcPos{}, intPointer,
                                                            operand, kNeverNull)
                           : fe::makeBasePathConvertExpr(nullptr, fe::FeSrcPos{}, intPointer,
                                                         operand, kNeverNull, nullptr);
    fe::FeExprRef held(node);
    if (reverse)
      static_cast<fe::FeReversePathConvertExpr *>(node)->offset = 8;
    else
      static_cast<fe::FeBasePathConvertExpr *>(node)->offset = 8;
    node->generate(1);
    stackClear();
    // The operand started without a descriptor, so generating the move must have generated the
    // operand as well.
    ASSERT_NE(operand->operandDesc, nullptr);
    EXPECT_EQ(node->operandDesc, operand->operandDesc);
  }
}

TEST_F(CxOperandDescriptors, ElementsAreLocatedByTheirArrayOrTheirElementType) {
  const struct {
    const char *text;
    const char *base; // the base record's name
    const char *link; // the first and second location links
  } cases[] = {
      {"g_grid[1]", "g_grid", "g_grid"},      // inside the array's own storage
      {"g_cube[1][0]", "g_cube", "g_cube"},   //
      {"g_nodes[1]", "g_nodes", "g_nodes"},   //
      {"g_head[0]", "Node", "(none)"},        // a class element through a pointer
      {"*g_head", "Node", "(none)"},          //
      {"g_cell[1]", "(none)", "(none)"},      // no location for other elements
      {"g_mix.bytes[2]", "(none)", "(none)"}, // through a member access
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    FeExpr *root = compile(c.text);
    ASSERT_NE(root, nullptr);
    std::vector<FeExpr *> all;
    collect(root, all);
    FeExpr *element = nullptr;
    // The loop does not stop at the first match. Operands come before their node, so the last
    // match is the outermost one: for g_cube[1][0] that is the [0] access.
    for (FeExpr *n : all)
      if (dynamic_cast<fe::FeSubscriptExpr *>(n) || dynamic_cast<fe::FeIndirectExpr *>(n))
        element = n;
    ASSERT_NE(element, nullptr);
    // No set-up is run by hand in this test. The descriptor is the one that compiling the
    // expression left on the node.
    const FeOperandDesc *d = element->operandDesc;
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->type, fe::feCanonicalType(element->type));
    EXPECT_STREQ(nameOf(d->baseObject), c.base);
    EXPECT_STREQ(nameOf(d->containerObject), c.link);
    EXPECT_STREQ(nameOf(d->elementObject), c.link);
    // The offset stays 0 even for index 1 or 2, so the element's position cannot be read from this
    // field.
    EXPECT_EQ(d->alignedOffset, 0);
  }
}

TEST_F(CxOperandDescriptors, MemberLocationRecordsAreFoundAgainInDisplacementOrder) {
  // One compilation, so that both pointers reach one Node type and its list of records.
  FeExpr *root = compile(
      "node->value + node->tag + g_head->bs + node->u3 + node->s5 + g_head->value + node->b");
  ASSERT_NE(root, nullptr);
  // The nodes come out from left to right, so arrows[0] is node->value and arrows[6] is node->b.
  // All the indexes below rely on this order.
  auto arrows = nodesOf<fe::FeArrowExpr>(root);
  ASSERT_EQ(arrows.size(), 7u);
  std::vector<FeOperandDesc *> d;
  for (fe::FeArrowExpr *a : arrows) {
    ASSERT_NE(a->operandDesc, nullptr);
    d.push_back(a->operandDesc);
  }
  FeIlObject *head = d[0]->baseObject;
  ASSERT_NE(head, nullptr);
  EXPECT_STREQ(head->name, "Node");
  const struct {
    int32_t offset;
    bool bitField;
  } expected[] = {{12, false}, {8, false},  {4, false}, {9, true},
                  {9, true},   {12, false}, {0, false}};
  for (size_t i = 0; i < d.size(); ++i) {
    // All seven share one base record, which is also the head of the list walked at the end.
    EXPECT_EQ(d[i]->baseObject, head) << i;
    EXPECT_EQ(d[i]->offset, expected[i].offset) << i;
    EXPECT_EQ(d[i]->alignedOffset, expected[i].offset) << i;
    EXPECT_EQ(d[i]->fieldBits != 0, expected[i].bitField) << i;
    EXPECT_EQ(d[i]->containerObject, nullptr) << i;
  }
  EXPECT_NE(d[3]->fieldBits, d[4]->fieldBits) << "u3 and s5 share a byte, not a bit word";

  FeIlObject *value = fe::feCodegenRecordFor(*d[0]);
  FeIlObject *tag = fe::feCodegenRecordFor(*d[1]);
  FeIlObject *bs = fe::feCodegenRecordFor(*d[2]);
  FeIlObject *u3 = fe::feCodegenRecordFor(*d[3]);
  FeIlObject *s5 = fe::feCodegenRecordFor(*d[4]);
  ASSERT_NE(value, nullptr);
  // d[5] comes from g_head->value and d[0] from node->value. Both name the same member at
  // displacement 12, so the second request finds the record and makes no new one.
  EXPECT_EQ(fe::feCodegenRecordFor(*d[5]), value) << "the same location through another pointer";
  EXPECT_EQ(fe::feCodegenRecordFor(*d[0]), value);
  EXPECT_EQ(fe::feCodegenRecordFor(*d[3]), u3);
  EXPECT_NE(u3, s5);
  // The member at the head's own displacement with the head's type would be the head; b is an
  // int at 0 in a Node, so it gets a record of its own right behind the head.
  FeIlObject *b = fe::feCodegenRecordFor(*d[6]);
  EXPECT_NE(b, head);
  EXPECT_STREQ(value->name, "(*Node).value");
  EXPECT_EQ(value->decl, d[0]->member);

  std::vector<FeIlObject *> order;
  for (FeIlObject *r = head; r; r = r->next)
    order.push_back(r);
  // The records were made at displacements 12, 8, 4, 9, 9 and 0, and the list behind the head
  // reads 0, 4, 8, 9, 9, 12. u3 was made before s5, so it stays in front of it.
  const std::vector<FeIlObject *> want = {head, b, bs, tag, u3, s5, value};
  EXPECT_EQ(order, want) << "ascending displacement, equal ones in the order made";
}

TEST_F(CxOperandDescriptors, MemberArraysGetTheirRecordThroughTheDotAccess) {
  FeExpr *root = compile("g_mix.bytes[1] + g_mix.bytes[2] + g_mix.f");
  ASSERT_NE(root, nullptr);
  // The order is that of the text: the first two accesses name the member bytes and the third
  // names f.
  auto dots = nodesOf<fe::FeDotExpr>(root);
  ASSERT_EQ(dots.size(), 3u);
  const FeOperandDesc *first = dots[0]->operandDesc;
  const FeOperandDesc *second = dots[1]->operandDesc;
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_STREQ(nameOf(first->baseObject), "g_mix");
  EXPECT_EQ(first->offset, 0);
  ASSERT_NE(first->elementObject, nullptr);
  EXPECT_STREQ(first->elementObject->name, "g_mix.bytes");
  // The second access to the same member must get the existing record, so the pointers are
  // compared and not the names.
  EXPECT_EQ(second->elementObject, first->elementObject) << "found again";
  EXPECT_STREQ(nameOf(first->pathObject), "g_mix");
  // A float member is neither an array, a pointer nor a class: no links of its own.
  const FeOperandDesc *f = dots[2]->operandDesc;
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(f->elementObject, nullptr);
  EXPECT_EQ(f->pathObject, nullptr);
  EXPECT_STREQ(nameOf(f->containerObject), "g_mix");
}

TEST_F(CxOperandDescriptors, GeneratedNodesHoldTheDescriptorOfWhereTheirValueLives) {
  // The descriptors come from compiling alone, without a set-up by hand. A comma takes the record
  // of its right operand, whose value it has, and a product that of its left operand. Literals
  // have a descriptor but no base record.
  const struct {
    const char *text;
    const char *base; // the base record of the root's descriptor
  } cases[] = {
      {"g_int", "g_int"},       {"count, g_int", "g_int"},  {"(long)g_short", "g_short"},
      {"(Base *)node", "node"}, {"g_int * count", "g_int"}, {"7", "(none)"},
      {"1.5", "(none)"},        {"\"abc\"", "(none)"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    FeExpr *root = compile(c.text);
    ASSERT_NE(root, nullptr);
    FeOperandDesc *d = root->operandDesc;
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(nameOf(d->baseObject), c.base);
    if (dynamic_cast<fe::FeStringExpr *>(root)) {
      EXPECT_EQ(d->type, fe::feCanonicalType(root->type)) << "a literal's from its type";
    }
    // Running the compiled expression again keeps a name's record while its count is sound.
    uint8_t flag = 0;
    // The compilation made last is the one of this row, so its tree runs a second time here.
    ASSERT_NE(runCompiledExpr(&flag, *comps.back()), nullptr);
    stackClear();
    // Rows whose expected base is "(none)" are left out, so literals are not required to keep the
    // same record.
    if (c.base[0] != '(') {
      EXPECT_EQ(root->operandDesc, d);
    }
  }
}

TEST_F(CxOperandDescriptors, AnAddressOperandsArithmeticKeepsOnlyItsAdjustment) {
  FeExpr *root = compile("g_int + 3");
  ASSERT_NE(root, nullptr);
  root->setUpOperands();
  ASSERT_NE(root->operandDesc, nullptr);
  // The base has to be present before generating, otherwise finding it null afterwards would prove
  // nothing.
  ASSERT_NE(root->operandDesc->baseObject, nullptr);
  root->generate(4);
  stackClear();
  const FeOperandDesc *d = root->operandDesc;
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->baseObject, nullptr);
  EXPECT_EQ(d->containerObject, nullptr);
  EXPECT_EQ(d->elementObject, nullptr);
  EXPECT_EQ(d->pathObject, nullptr);
  EXPECT_EQ(d->offset, 0);
  EXPECT_EQ(d->fieldBits, 0u);
  // The folded 3 is the one thing that survives. A cleared base must not take the adjustment with
  // it.
  EXPECT_EQ(d->displacement, 3);
}

// The set-ups of the member-access, subscript, indirection and address-of classes: what the
// node's own descriptor becomes once its operand is set up. `->` sets up its pointer only; its
// member's descriptor is completed when it generates.
TEST_F(CxOperandDescriptors, EachAccessClassSetsUpItsOperandAndThenItsOwnDescriptor) {
  enum Own { Kept, Operands, New };
  const struct {
    const char *text;
    Own own;
  } cases[] = {
      {"g_head->value", Kept}, {"&g_int", Operands}, {"*g_head", New},
      {"g_grid[1]", New},      {"g_mix.f", New},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    FeExpr *root = compile(c.text);
    ASSERT_NE(root, nullptr);
    std::vector<FeExpr *> all;
    collect(root, all);
    FeExpr *node = nullptr;
    // Taking the first match picks the innermost access, since operands come before their node.
    for (FeExpr *n : all)
      if (!node && (dynamic_cast<fe::FeMemberAccessExpr *>(n) ||
                    dynamic_cast<fe::FeSubscriptExpr *>(n) ||
                    dynamic_cast<fe::FeIndirectExpr *>(n) || dynamic_cast<fe::FeAddressOfExpr *>(n)))
        node = n;
    ASSERT_NE(node, nullptr);
    // The access classes keep their operand in different holders, so whichever one is filled is
    // used.
    FeExpr *operand = *node->leftHolder() ? *node->leftHolder() : *node->operandHolder();
    ASSERT_NE(operand, nullptr);
    // Compiling already gave the operand a descriptor. Removing it makes the check after the
    // set-up prove that the set-up supplied one.
    fe::feTakeOperandDesc(*operand, nullptr);
    FeOperandDesc *marker = FeOperandDesc::initFromType(fe::feBuiltinType('c'), false, false, false);
    fe::feTakeOperandDesc(*node, marker);
    FeOperandDesc *held = nullptr; // the test's own count, so that the marker outlives the node's
    // Keeping the marker alive also keeps its address from being reused, so a new record cannot
    // compare equal to it by chance.
    fe::feStoreOperandDesc(held, marker);
    node->setUpOperands();
    ASSERT_NE(operand->operandDesc, nullptr) << "the operand is set up first";
    switch (c.own) {
    case Kept:
      EXPECT_EQ(node->operandDesc, marker);
      // The two counts are the node's and the test's own.
      EXPECT_EQ(marker->refCount, 2);
      break;
    case Operands:
      EXPECT_EQ(node->operandDesc, operand->operandDesc);
      break;
    case New:
      EXPECT_NE(node->operandDesc, marker);
      EXPECT_NE(node->operandDesc, operand->operandDesc);
      ASSERT_NE(node->operandDesc, nullptr);
      EXPECT_EQ(node->operandDesc->type, fe::feCanonicalType(node->type));
      break;
    }
    // Where the node took another record this is the last count, and the marker is destroyed here.
    fe::feStoreOperandDesc(held, nullptr);
  }
}

} // namespace
} // namespace orx::cx
