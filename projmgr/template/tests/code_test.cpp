// Code sections, the macro table, walkers and copies.
#include "targuments.hpp"
#include "tpl_test_support.hpp"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Checks the containers under the template engine directly: code sections, parts, the macro table,
// the walkers and the copy operations. Many tests destroy or change the original before they look
// at the copy, so that shared state would show up. Parts are built by hand or by the parser, and
// the results are compared as expanded text or as the output of a dump walker.
const std::string kNotFound = "TTplCode::locatePartCode: code part not found";

// Returns a new section with one text part. The section owns the text from adoptPart on, and the
// caller has to pass the section on or delete it.
TTplPartCode *section(const char *name, const char *text) {
  auto *part = new TTplPartCode(name);
  part->adoptPart(new TTplPartText(text));
  return part;
}

TEST(Code, LocateMissingSection) {
  TTplCode code;
  code.adoptPartCode(section("A", "a"));
  // The second argument decides what a missing section does: 0 returns a null pointer, 1 throws.
  EXPECT_EQ(code.locate("B", 0), nullptr);
  try {
    code.locate("B", 1);
    FAIL() << "no exception";
  } catch (const char *text) {
    // The exception is a plain character pointer. The std::string on the other side makes this a
    // comparison of contents, not of addresses.
    EXPECT_EQ(text, kNotFound);
  }
  ASSERT_NE(code.locate("A", 1), nullptr);
  EXPECT_EQ(code.locate("A", 1)->getName().str(), "A");
}

TEST(Code, LaterSectionWins) {
  TTplCode code;
  TTplPartCode *older = section("S", "old");
  TTplPartCode *newer = section("S", "new");
  code.adoptPartCode(older);
  code.adoptPartCode(newer);
  // Both sections stay in the table under the same name, and the lookup finds the one adopted
  // last. Removing it brings the older one back.
  EXPECT_EQ(code.locate("S", 1), newer);
  code.remove("S");
  EXPECT_EQ(code.locate("S", 1), older);
  delete newer; // removing does not free
}

TEST(Code, VisitAllExpandsNewerSectionFirst) {
  TTplCode code;
  TTplMacros macros;
  code.adoptPartCode(section("A", "first;"));
  code.adoptPartCode(section("B", "second;"));
  TTplPartVisitorExpand expander(macros, code);
  // Sections are expanded from the newest to the oldest, so B comes before A.
  EXPECT_EQ(expander.visitAll().str(), "second;first;");
  IString out = "x:";
  // This form of visit appends to the given text, which is why "x:" is still in front.
  expander.visit("A", out);
  EXPECT_EQ(out.str(), "x:first;");
  // Neither A nor B is the default section, so the lookup fails with a character pointer.
  EXPECT_THROW(expander.visitDefault(), const char *);
}

TEST(Code, AugmentAddsSectionsInFront) {
  TTplCode code, other;
  code.adoptPartCode(section("A", "a"));
  other.adoptPartCode(section("B", "b"));
  other.adoptPartCode(section("C", "c"));
  code.augment(other);
  std::string names;
  // Collects the names in list order. B and C must both stand before the section that was already
  // there.
  for (TTplPartCode *part : code.getSections())
    names += part->getName().str();
  EXPECT_EQ(names, "BCA");
  EXPECT_EQ(other.getSections().numberOfElements(), 2u); // other keeps its list
}

TEST(Code, DeepCopyIsIndependent) {
  auto original = std::make_unique<TTplPartCode>("S");
  original->adoptPart(new TTplPartText("t"));
  auto *inner = new TTplPartRepeat("A,B separate ,");
  inner->adoptPart(new TTplPartGetMacro("A", "toupper"));
  original->adoptPart(inner);
  std::unique_ptr<TTplPart> copy(original->deepCopy());
  // The original goes away before the copy is walked, so the dump must come from parts the copy
  // holds itself.
  original.reset();
  tpltest::DumpWalker dump;
  copy->walk(dump);
  EXPECT_EQ(dump.out, "Code'S'{Text't' Repeat'A,B separate ,'{GetMacro'A'}}");
}

TEST(Code, OutfileCopyOwnsItsFileName) {
  auto outfile = std::make_unique<TTplPartOutfile>("name,append,icon");
  auto *name = new TTplPartCode("_DEFAULT_OUTFILE_");
  name->adoptPart(new TTplPartText("f.txt"));
  outfile->setFileName(name);
  // The commas of the data are turned into blanks, and the mode and icon are then read as its
  // second and third words.
  EXPECT_EQ(outfile->getData().str(), "name append icon");
  EXPECT_EQ(outfile->getMode().str(), "append");
  EXPECT_EQ(outfile->getIcon().str(), "icon");
  std::unique_ptr<TTplPart> copy(outfile->deepCopy());
  outfile.reset();
  auto *copied = static_cast<TTplPartOutfile *>(copy.get());
  ASSERT_NE(copied->getPartName(), nullptr);
  // A different address shows that the file name part was copied too, not just the pointer to it.
  EXPECT_NE(copied->getPartName(), name);
  tpltest::DumpWalker dump;
  copy->walk(dump);
  EXPECT_EQ(dump.out, "Outfile'name append icon'<Code'_DEFAULT_OUTFILE_'{Text'f.txt'}>");
}

TEST(Parts, Words) {
  TTplPartRepeat repeat("A,B separate ,");
  EXPECT_EQ(repeat.getName().str(), "A,B");
  EXPECT_EQ(repeat.getArguments().str(), "separate ,");
  // Words are split at blanks only: "A,B", "separate" and "," make three. A word past the end is
  // empty, not an error.
  EXPECT_EQ(repeat.numberOfWords(), 3);
  EXPECT_EQ(repeat.getWord(2).str(), "separate");
  EXPECT_EQ(repeat.getWord(4).str(), "");
  EXPECT_EQ(repeat.getWords(2).str(), "separate ,");
  TTplPartClear clear("A,B C");
  EXPECT_EQ(clear.getData().str(), "A B C");
  TTplPartText spaced("  a   b  c ");
  // Getting the arguments drops the first word and the blanks around the text, but keeps the two
  // blanks between b and c.
  EXPECT_EQ(spaced.getArguments().str(), "b  c");
  TTplPartGetMacro get("N", "toupper");
  EXPECT_EQ(get.getMacro().str(), "N");
  EXPECT_EQ(get.getData().str(), "");
  EXPECT_EQ(get.getTransformation().transform("ab", 1, 1).str(), "AB");
  // The transformation is checked when the part is built, so a bad one never reaches the
  // expansion.
  EXPECT_THROW(TTplPartGetMacro("N", "bogus"), TTplTransform::TUnknownTransformationException);
}

TEST(Macros, LocateLeavesEmptyEntry) {
  TTplMacros macros;
  // findMacros only looks, while locateMacros creates an empty entry for a missing name. The order
  // matters here: the null result has to be checked before the first locate.
  EXPECT_EQ(macros.findMacros("A"), nullptr);
  EXPECT_TRUE(macros.locateMacros("A").isEmpty());
  ASSERT_NE(macros.findMacros("A"), nullptr);
  EXPECT_TRUE(macros.getTable().containsElementWithKey("A"));
  macros.addMacro("A", "1");
  EXPECT_EQ(macros.locateMacros("A").numberOfElements(), 1u);
  // setMacro replaces the whole list, while addMacro appends to it. One value remains.
  macros.setMacro("A", "2");
  ASSERT_EQ(macros.locateMacros("A").numberOfElements(), 1u);
  EXPECT_EQ(macros.locateMacros("A").firstElement().str(), "2");
  // Source and target are the same list, so the append must not run on over the values it is
  // adding: one value becomes two.
  macros.addMacros("A", macros.locateMacros("A")); // adding a list to itself
  EXPECT_EQ(macros.locateMacros("A").numberOfElements(), 2u);
  TStringSequence list;
  list.addAsLast("x");
  macros.setMacros("A", list);
  EXPECT_EQ(macros.locateMacros("A").numberOfElements(), 1u);
  TTplMacros copy = macros;
  macros.clearMacros("A");
  EXPECT_EQ(macros.findMacros("A"), nullptr);
  // The copy was taken before the clear and keeps its own list.
  EXPECT_EQ(copy.locateMacros("A").firstElement().str(), "x");
}

TEST(Walkers, BindingWalkerAppendsEachTime) {
  TTemplate tpl;
  tpl.parse("[$A$]\n<repeat B>\n($B$)\n</repeat>\n");
  TTplMacros bound;
  bound.addMacro("A", "v");
  bound.addMacro("B", "1");
  bound.addMacro("B", "2");
  TTplPartWalker walker(bound);
  tpl.walk(walker);
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "[v]\n(1)\n(2)\n");
  // The second walk adds the same values again: A now holds v twice, and B holds 1, 2, 1, 2.
  tpl.walk(walker);
  tpl.clearMacro("B"); // the repeat set B in the template's table
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str(), "[vv]\n(1)\n(2)\n(1)\n(2)\n");
  // The template's own table wins over bound values.
  tpl.addMacro("A", "own");
  tpl.emit();
  EXPECT_EQ(tpl.getOutput().str().substr(0, 5), "[own]");
}

TEST(Walkers, DeletingWalkerFreesPartsBelowSections) {
  TTplCode code;
  TTplParser parser(new TTplTokenStateSGML());
  parser.parse(code,
               "a\n<repeat A>\n<if (x)>\n$A$\n</if>\n</repeat>\n<outfile $N$.x>\ny\n</outfile>\n");
  TTplPartVisitorDelete deleter(code);
  deleter.destroy();
  // Only the parts below the section are freed. The section stays in the table with an empty list.
  ASSERT_EQ(code.getSections().numberOfElements(), 1u);
  EXPECT_TRUE(code.getSections().firstElement()->getParts().isEmpty());
  deleter.destroy(); // nothing left to free twice
}

TEST(Copies, CopyOutlivesOriginal) {
  auto original = std::make_unique<TTemplate>();
  original->addMacro("A", "x");
  original->parse("<code S>\ns$A$\n</code>\n<define D>\nd\n</define>\n$S$|$D$");
  original->emit();
  const std::string first = original->getOutput().str();
  TTemplate copy(*original);
  TTemplate assigned;
  // The target already has content, so the assignment must replace it.
  assigned.parse("other");
  assigned = *original;
  original.reset();
  EXPECT_EQ(copy.getOutput().str(), first);
  copy.emit();
  // The copy's macro table came along, with the first define's value.
  EXPECT_EQ(copy.getOutput().str(), "sx\n|d\nd\n\n");
  assigned.emit("S");
  EXPECT_EQ(assigned.getOutput().str(), "sx\n");
}

TEST(Copies, ExpanderCopiesShareTables) {
  TTplCode code;
  TTplMacros macros;
  TTplParser parser(new TTplTokenStateSGML());
  parser.parse(code, "$A$");
  TTplPartVisitorExpand expander(macros, code);
  TTplPartVisitorExpand copy(expander);
  macros.addMacro("A", "1");
  // The value was added after the copy was made and still shows, so both expanders read the same
  // tables.
  EXPECT_EQ(copy.visitDefault().str(), "1\n");
  TTplCode otherCode;
  TTplMacros otherMacros;
  TTplPartVisitorExpand other(otherMacros, otherCode);
  other = expander; // assigns the referenced tables
  EXPECT_EQ(other.visitDefault().str(), "1\n");
  // The assignment copied the contents of macros into otherMacros, so A holds 1 there. Adding 2
  // gives "12" for this expander and leaves the first at "1".
  otherMacros.addMacro("A", "2");
  EXPECT_EQ(other.visitDefault().str(), "12\n");
  EXPECT_EQ(expander.visitDefault().str(), "1\n");
}

TEST(Copies, ParserCopyParsesAlike) {
  TTplParser parser(new TTplTokenStateSGML());
  TTplParser copy(parser);
  TTplParser assigned(new TTplTokenStateSGML());
  assigned = parser;
  // Each parser fills a code table of its own, so none can pass on the result of another.
  for (TTplParser *p : {&parser, &copy, &assigned}) {
    TTplCode code;
    p->parse(code, "<if (a)>\nx\n</if>\n");
    TTplMacros macros;
    EXPECT_EQ(TTplPartVisitorExpand(macros, code).visitDefault().str(), "x\n");
  }
}

class Args : public TArguments {
public:
  using TArguments::TArguments;
  // The test needs an object it can create and only reads what the constructor stored, so these
  // overrides stay empty.
  void processArguments() override {}
  void usage() override {}
};

TEST(Arguments, HoldsProgramNameAndVector) {
  char name[] = "prog";
  char flag[] = "-x";
  char *argv[] = {name, flag, nullptr};
  Args args(2, argv);
  Args copy(args);
  EXPECT_EQ(copy.getName().str(), "prog");
  EXPECT_EQ(copy.getCount(), 2);
  // The same address is expected: the copy keeps the pointer to the argument vector and not the
  // strings, so argv must outlive both objects.
  EXPECT_EQ(copy.getVector(), argv);
}

} // namespace
