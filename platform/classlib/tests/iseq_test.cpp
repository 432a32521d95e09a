/*
 * Exercises ISequence and IEqualitySequence with IString elements: positions that count from 1,
 * exceptions for broken preconditions, the validity of cursors across edits, and search by
 * equality. Each test builds its own sequences, changes them and compares the result, mostly
 * through contents, which turns a sequence into plain strings. A cursor must stand on an element
 * before it is read or used for an edit, and changing the sequence by other means makes it
 * invalid.
 */
#include "iseq.hpp"
#include "istring.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Walks the sequence with a cursor of its own and copies the text out, so the result does not
// depend on later changes to the sequence.
std::vector<std::string> contents(const ISequence<IString> &sequence) {
  std::vector<std::string> out;
  ISequence<IString>::Cursor cursor(sequence);
  forICursor(cursor) out.emplace_back(cursor.element().str());
  return out;
}

using Strings = std::vector<std::string>;

TEST(ISequence, AddsInOrderAndByPosition) {
  ISequence<IString> sequence;
  EXPECT_TRUE(sequence.isEmpty());
  sequence.add("b");
  sequence.addAsLast("c");
  sequence.addAsFirst("a");
  // With three elements, position 4 is one past the end and appends. The next call uses 4 again
  // and pushes e to position 5.
  sequence.addAtPosition(4, "e");
  sequence.addAtPosition(4, "d");
  EXPECT_EQ(contents(sequence), (Strings{"a", "b", "c", "d", "e"}));
  EXPECT_EQ(sequence.numberOfElements(), 5u);
  EXPECT_EQ(sequence.firstElement(), "a");
  EXPECT_EQ(sequence.lastElement(), "e");
  EXPECT_EQ(sequence.elementAtPosition(3), "c");
  // Five elements make 1 to 5 the valid positions, so 0 and 6 are the nearest ones outside.
  for (unsigned long bad : {0ul, 6ul})
    EXPECT_THROW(sequence.elementAtPosition(bad), IPositionInvalidException)
        << bad;
  // Adding allows one position more than reading, up to 6 here, so 7 is the first that throws.
  EXPECT_THROW(sequence.addAtPosition(7, "x"), IPositionInvalidException);
  EXPECT_THROW(sequence.addAtPosition(0, "x"), IPositionInvalidException);
}

TEST(ISequence, EmptyCollectionPreconditions) {
  ISequence<IString> sequence;
  EXPECT_THROW(sequence.firstElement(), IEmptyException);
  EXPECT_THROW(sequence.lastElement(), IEmptyException);
  EXPECT_THROW(sequence.removeFirst(), IEmptyException);
  EXPECT_THROW(sequence.removeLast(), IEmptyException);
  ISequence<IString>::Cursor cursor(sequence);
  // On an empty sequence the moves to either end answer false, whereas reading or stepping with a
  // cursor that stands nowhere throws.
  EXPECT_FALSE(cursor.setToFirst());
  EXPECT_FALSE(cursor.setToLast());
  EXPECT_FALSE(cursor.isValid());
  EXPECT_THROW(cursor.element(), ICursorInvalidException);
  EXPECT_THROW(cursor.setToNext(), ICursorInvalidException);
  try {
    sequence.firstElement();
  } catch (const IException &error) {
    // Caught through the base class, the exception still gives the name of its own type.
    EXPECT_STREQ(error.name(), "IEmptyException");
  }
}

TEST(ISequence, CursorsWalkAndEdit) {
  ISequence<IString> sequence;
  for (const char *s : {"1", "2", "3"})
    sequence.add(s);
  ISequence<IString>::Cursor cursor(sequence);
  ASSERT_TRUE(cursor.setToLast());
  EXPECT_EQ(cursor.element(), "3");
  ASSERT_TRUE(cursor.setToPrevious());
  EXPECT_EQ(cursor.element(), "2");
  sequence.addAsNext("2a", cursor); // the cursor moves to the new element
  EXPECT_EQ(cursor.element(), "2a");
  // The cursor moves to the new element here too, so the replacement below hits "1a" at position 3
  // and not "2a".
  sequence.addAsPrevious("1a", cursor);
  EXPECT_EQ(contents(sequence), (Strings{"1", "2", "1a", "2a", "3"}));
  sequence.replaceAt(cursor, "X");
  EXPECT_TRUE(cursor.isValid()); // replacing keeps cursors
  EXPECT_EQ(sequence.elementAtPosition(3), "X");
  // Removing its element leaves the cursor invalid, and a second removal throws. setToFirst or
  // setToPosition makes it usable again.
  sequence.removeAt(cursor);
  EXPECT_FALSE(cursor.isValid());
  EXPECT_THROW(sequence.removeAt(cursor), ICursorInvalidException);
  EXPECT_EQ(contents(sequence), (Strings{"1", "2", "2a", "3"}));
  ASSERT_TRUE(cursor.setToFirst());
  EXPECT_FALSE(cursor.setToPrevious());
  sequence.setToPosition(2, cursor);
  EXPECT_EQ(cursor.element(), "2");
}

TEST(ISequence, ChangesInvalidateOtherCursors) {
  ISequence<IString> sequence;
  sequence.add("a");
  ISequence<IString>::Cursor other(sequence);
  ASSERT_TRUE(other.setToFirst());
  // Unlike an add that is given the cursor, this one knows nothing of other, which becomes invalid
  // although its element is still there.
  sequence.add("b");
  EXPECT_FALSE(other.isValid());
  EXPECT_THROW(sequence.elementAt(other), ICursorInvalidException);
  ISequence<IString> foreign;
  foreign.add("z");
  ISequence<IString>::Cursor foreignCursor(foreign);
  // This cursor is valid in its own sequence, so the exceptions below come from using it with the
  // wrong one.
  foreignCursor.setToFirst();
  EXPECT_THROW(sequence.removeAt(foreignCursor), ICursorInvalidException);
  EXPECT_THROW(sequence.addAsNext("q", foreignCursor), ICursorInvalidException);
  EXPECT_EQ(foreign.numberOfElements(), 1u);
}

TEST(ISequence, ElementReferencesSurviveAppends) {
  ISequence<IString> sequence;
  sequence.add("first");
  // Callers may keep a reference to an element while others are appended, so growth must not move
  // the elements already stored.
  const IString *first = &sequence.firstElement();
  for (int i = 0; i < 1000; ++i)
    sequence.add(IString(i));
  EXPECT_EQ(first, &sequence.firstElement());
  EXPECT_EQ(*first, "first");
}

TEST(ISequence, RemovalsAndCopies) {
  ISequence<IString> sequence;
  for (const char *s : {"a", "b", "c", "d"})
    sequence.add(s);
  ISequence<IString> copy(sequence);
  sequence.removeFirst();
  sequence.removeLast();
  // Both ends are gone by now and b, c remain, so position 1 is b.
  sequence.removeAtPosition(1);
  EXPECT_EQ(contents(sequence), (Strings{"c"}));
  EXPECT_EQ(contents(copy), (Strings{"a", "b", "c", "d"}));
  EXPECT_EQ(
      copy.removeAll([](const IString &s) { return s == "b" || s == "d"; }),
      2u);
  EXPECT_EQ(contents(copy), (Strings{"a", "c"}));
  copy.removeAll();
  EXPECT_TRUE(copy.isEmpty());
  int seen = 0;
  // The walk ends at the first false from the callback and returns false itself. Here ++seen > 1
  // is already false for the first element, so seen stays at 1.
  EXPECT_FALSE(
      sequence.allElementsDo([&](const IString &) { return ++seen > 1; }));
  EXPECT_EQ(seen, 1);
}

TEST(IEqualitySequence, SearchesByEquality) {
  IEqualitySequence<IString> sequence;
  for (const char *s : {"x", "y", "x", "z"})
    sequence.add(s);
  EXPECT_TRUE(sequence.contains("y"));
  EXPECT_FALSE(sequence.contains("w"));
  EXPECT_EQ(sequence.numberOfOccurrences("x"), 2u);
  IEqualitySequence<IString>::Cursor cursor(sequence);
  ASSERT_TRUE(sequence.locate("z", cursor));
  EXPECT_EQ(cursor.element(), "z");
  EXPECT_FALSE(sequence.locate("w", cursor));
  // Takes out only the first of the two equal elements; the later x stays between y and z.
  EXPECT_TRUE(sequence.remove("x"));
  EXPECT_EQ(contents(sequence), (Strings{"y", "x", "z"}));
  EXPECT_FALSE(sequence.remove("w"));
}

} // namespace
