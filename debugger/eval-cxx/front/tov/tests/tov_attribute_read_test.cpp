// Member accesses of object-model classes once the support is on: a read of an attribute becomes
// the call of its get accessor, its address is refused, a store goes to its set accessor, and
// members that are objects of such classes, or members of plain classes, stay accesses.
#include "../src/tov_attribute_accessors.h"
#include "../src/tov_class_record.h"
#include "fakes/fe_expr_shape.h"
#include "fakes/fe_token_feed.h"
#include "fe/fe_check.h"
#include "fe/fe_decl.h"
#include "fe/fe_expr.h"
#include "fe/fe_expr_factories.h"
#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_keywords.h"
#include "fe/fe_parse.h"
#include "fe/fe_parser_context.h"
#include "fe/fe_scope.h"
#include "fe/fe_tov.h"
#include "fe/fe_type.h"
#include "tov/tov_data_record.h"
#include "tov/tov_state.h"

#include "tov_fixture.h"

#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <sstream>
#include <string>

namespace orx::fe {
namespace {

using testing::shape;

// Runs the expression checker over member accesses and compares the resulting tree, written as
// text by shape, with the accessor calls expected. Expressions come either from the factories or
// from parse, which feeds words to the real parser; check then stores the tree in root, checks it
// in place and returns the message numbers. The fixture supplies an object-model class "A" with
// attributes, a plain class "P" and the variables s, ps and p that the expressions name. Because
// checking may replace the tree, tests look at root afterwards and not at the pointer they built.
class TovAttributeRead : public testing::TovFixture {
protected:
  // The support is initialised before any class is made: that sets the marker and installs the
  // store services, which answer nothing while the marker is null.
  TovAttributeRead() {
    stacks.push("TOVNoMangling", 1, true);
    tovEnsureInitialised(state());
    inner = makeClass("T");
    inner->defined = true;
    inner->setSize(4);
    plainClass =
        static_cast<FeClassType *>(feKeepMadeType(std::make_unique<FeClassType>(id("P"), 68)));
    feDeclareTypeName(id("P"), plainClass, nullptr);
    member(plainClass, "k", feBuiltinType('i'));
    plainClass->defined = true;
    plainClass->setSize(4);

    cls = makeClass("A");
    // The three attributes cover the cases apart: "m" is a scalar, "o" an object of an
    // object-model class, "v" an object of a plain class. Only the record of "m" is kept, for
    // asking its getter directly.
    m = &attribute("m", feBuiltinType('i'));
    attribute("o", inner);
    attribute("v", plainClass);
    cls->defined = true;
    cls->setSize(16);
    feDeclareVariable(id("s"), cls, nullptr, true, true);
    feDeclareVariable(id("ps"), FeType::pointerTo(cls, nullptr), nullptr, true, true);
    feDeclareVariable(id("p"), plainClass, nullptr, true, true);
  }
  // The parser context is reached through a global function and outlives the fixture, so its token
  // pointer must not be left on the feed that dies here. The expression in root is dropped first.
  ~TovAttributeRead() override {
    feStoreExpr(root, nullptr);
    feParserContext().tokens = nullptr;
  }
  // The expression of TEXT (words separated by blanks) as the parser reads it.
  FeExpr *parse(const std::string &text) {
    feed.source.settings.cplusplus = true;
    feed.source.settings.keywords = &feKeywordTable();
    feParserContext().tokens = &feed.list;
    // Columns follow the text with one blank between words: "s . m = 7" puts its tokens at columns
    // 1, 3, 5, 7 and 9.
    uint32_t col = 1;
    std::istringstream in(text);
    for (std::string w; in >> w; col += static_cast<uint32_t>(w.size()) + 1) {
      using orx::pp::PpTokKind;
      // The first character alone decides the kind, so an identifier in the text has to begin with
      // a letter; a leading underscore would make it punctuation.
      const PpTokKind k = std::isdigit(static_cast<unsigned char>(w[0]))   ? PpTokKind::Number
                          : std::isalpha(static_cast<unsigned char>(w[0])) ? PpTokKind::Ident
                                                                           : PpTokKind::Punct;
      feed.add(k, w, 1, col);
    }
    feFetchTokens(feed.list);
    return feParseExpression(0);
  }

  FeDecl &member(FeClassType *owner, const char *name, FeType *type) {
    auto v = std::make_unique<FeMemberVarDecl>(id(name), owner);
    v->type = type;
    v->access_ = kFePublic;
    FeDecl *d = v.release();
    feEnterDecl(d, owner, false, kFeBindDeclared);
    return *d;
  }
  // The flag is needed as well as the record, since the getter service returns null for a member
  // without kTovAttribute.
  TovDataRecord &attribute(const char *name, FeType *type) {
    FeDecl &d = member(cls, name, type);
    d.attributeFlags = kTovAttribute;
    return tovAttachDataRecord(d, *cls->tovClassInfo);
  }
  static FeExpr *ref(const char *name) {
    return makeDeclRefExpr(nullptr, {}, nullptr, id(name), nullptr);
  }
  static FeExpr *dot(const char *object, const char *name) {
    return makeDotExpr(nullptr, {}, ref(object), ref(name));
  }
  // ROOT checked under MODE; the message numbers reported.
  std::vector<int> check(FeExpr *made, uint32_t mode) {
    // Storing the new tree takes the place of the previous one, so a test may check several in a
    // loop. Messages are cleared after that, and root is passed both as the node and as the holder
    // through which the checker can put another node in its place.
    feStoreExpr(root, made);
    diagnostics.clear();
    root->check(mode, root);
    return diagnostics.numbers();
  }

  // TEXT with the name of the temporary the first store sets written T.
  static std::string withTemporaryAsT(std::string text) {
    // Temporaries have generated names, so the expected text cannot spell them. The name runs from
    // just after the six characters of "store(" to the next comma: a text with "store(tmp,&(s))"
    // gives "tmp", and each occurrence becomes "T". Text without a store is returned unchanged.
    const size_t at = text.find("store(");
    if (at == std::string::npos)
      return text;
    const size_t begin = at + 6, end = text.find(',', begin);
    const std::string temp = text.substr(begin, end - begin);
    // The search resumes one character on, just past the "T" written, so the replacement is not
    // scanned again.
    for (size_t p = text.find(temp); p != std::string::npos; p = text.find(temp, p + 1))
      text.replace(p, temp.size(), "T");
    return text;
  }

  testing::Feed feed;
  FeClassType *inner, *plainClass, *cls;
  TovDataRecord *m;
  FeExpr *root = nullptr;
};

// Dot and arrow keep their own form inside the call, and the call has the attribute's type, int,
// not the type of the accessor function.
TEST_F(TovAttributeRead, ReadBecomesTheGetAccessorCallOnTheObject) {
  struct Case {
    const char *name;
    bool arrow;
    const char *expected;
  } const cases[] = {{"dot", false, "call(.(s,_get_m))"}, {"arrow", true, "call(->(ps,_get_m))"}};
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    FeExpr *access = k.arrow ? makeArrowExpr(nullptr, {}, ref("ps"), ref("m")) : dot("s", "m");
    EXPECT_TRUE(check(access, kFeModeFetched).empty());
    ASSERT_NE(root->type, nullptr) << shape(root);
    EXPECT_EQ(shape(root), k.expected);
    EXPECT_EQ(root->type, feBuiltinType('i'));
    EXPECT_TRUE(root->flags & kFeExprChecked);
    FeDecl *getter = tovAttributeGetter(state(), *m);
    ASSERT_NE(getter, nullptr);
    EXPECT_STREQ(getter->ident->text, "_get_m");
  }
}

// After 3551 neither the address expression nor its operand has a type, so the operand was not
// turned into a getter call either.
TEST_F(TovAttributeRead, TakingTheAddressOfAnAttributeIsRefused) {
  EXPECT_EQ(check(makeAddressOfExpr(nullptr, {}, dot("s", "m")), kFeModeFetched),
            std::vector<int>{3551});
  EXPECT_EQ(root->type, nullptr);
  ASSERT_NE(*root->operandHolder(), nullptr);
  EXPECT_EQ((*root->operandHolder())->type, nullptr);
}

// The setter receives __TOVEnv ahead of the value, and 3350 is the one message expected. The
// absence of "_get_m" shows that the left side is not read first.
TEST_F(TovAttributeRead, StoreIntoAnAttributeCallsTheSetAccessor) {
  FeExpr *store = makeAssignExpr(nullptr, {}, dot("s", "m"),
                                 makeIntConstExpr(nullptr, {}, 5, 0, feBuiltinType('i')));
  EXPECT_EQ(check(store, 0), std::vector<int>{3350});
  ASSERT_NE(root->type, nullptr) << shape(root);
  const std::string text = shape(root);
  EXPECT_NE(text.find("_set_m),__TOVEnv,5)"), std::string::npos) << text;
  EXPECT_EQ(text.find("_get_m"), std::string::npos) << text;
}

// Only the right side becomes a call; x is a plain variable and remains the direct target of the
// assignment.
TEST_F(TovAttributeRead, ParsedStoreAndReadOfAnAttributeCallTheirAccessors) {
  feDeclareVariable(id("x"), feBuiltinType('i'), nullptr, true, true);
  FeExpr *read = parse("x = s . m");
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(check(read, 0).empty());
  ASSERT_NE(root->type, nullptr) << shape(root);
  EXPECT_EQ(shape(root), "=(x,call(.(s,_get_m)))");
}

TEST_F(TovAttributeRead, ParsedStoreIntoAnAttributeCallsTheSetAccessor) {
  FeExpr *store = parse("s . m = 7");
  ASSERT_NE(store, nullptr);
  EXPECT_EQ(check(store, 0), std::vector<int>{3350});
  ASSERT_NE(root->type, nullptr) << shape(root);
  const std::string text = shape(root);
  EXPECT_NE(text.find("_set_m),__TOVEnv,7)"), std::string::npos) << text;
  EXPECT_EQ(text.find("_get_m"), std::string::npos) << text;
}

// An element store has three steps: T takes the address of s, 7 goes straight into element 1 of
// T->a, and the whole array is then handed to _set_a. The read calls _get_a for a pointer and adds
// 1*4, index times the size of an int, before dereferencing.
TEST_F(TovAttributeRead, ElementOfAnArrayAttributeIsReadAndStoredThroughTheAccessors) {
  FeArrayType *three = FeType::arrayOf(feBuiltinType('i'), nullptr);
  three->bound = 3;
  attribute("a", three);
  feDeclareVariable(id("x"), feBuiltinType('i'), nullptr, true, true);
  struct Case {
    const char *text;
    std::vector<int> messages;
    const char *expected; // the temporary is T
  } const cases[] = {
      {"s . a [ 1 ] = 7",
       {3350},
       ",(,(store(T,&(s)),store([](->(T,a),1),7)),call(->(T,_set_a),__TOVEnv,->(T,a)))"},
      {"x = s . a [ 1 ]", {}, "=(x,*(+(call(.(s,_get_a)),*(1,4))))"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.text);
    FeExpr *e = parse(k.text);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(check(e, 0), k.messages);
    ASSERT_NE(root->type, nullptr) << shape(root);
    EXPECT_EQ(withTemporaryAsT(shape(root)), k.expected);
  }
}

// For a plain class object the getter returns a reference, so the call is wrapped in a dereference
// and the result has the class type itself.
TEST_F(TovAttributeRead, AttributeReturnedByReferenceIsDereferenced) {
  EXPECT_TRUE(check(dot("s", "v"), kFeModeFetched).empty());
  ASSERT_NE(root->type, nullptr) << shape(root);
  EXPECT_EQ(shape(root), "*(call(.(s,_get_v)))");
  EXPECT_EQ(root->type, plainClass);
}

// The last row reads the same attribute as the first tests, but mode bit 0x40000 leaves the access
// alone. No row may carry the accessor flag.
TEST_F(TovAttributeRead, ObjectMembersAndPlainClassesStayAccesses) {
  struct Case {
    const char *name;
    FeExpr *(*make)();
    uint32_t mode;
    const char *expected;
  } const cases[] = {
      {"member of object-model class type", [] { return dot("s", "o"); }, kFeModeFetched, ".(s,o)"},
      {"plain class", [] { return dot("p", "k"); }, kFeModeFetched, ".(p,k)"},
      {"plain class address", [] { return makeAddressOfExpr(nullptr, {}, dot("p", "k")); },
       kFeModeFetched, "&(.(p,k))"},
      {"members taken as they are", [] { return dot("s", "m"); }, kFeModeFetched | 0x40000,
       ".(s,m)"},
  };
  for (const Case &k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_TRUE(check(k.make(), k.mode).empty());
    ASSERT_NE(root->type, nullptr) << shape(root);
    EXPECT_EQ(shape(root), k.expected);
    EXPECT_FALSE(root->flags & kFeExprAccessor);
  }
  // The tree of the last row is still in root here.
  EXPECT_EQ(root->type, feBuiltinType('i')); // the attribute itself
}

} // namespace
} // namespace orx::fe
