// Sequences of parts; copies are deep.
#include "tplparts.hpp"

TTplPartSequence::TTplPartSequence() = default;
TTplPartSequence::TTplPartSequence(const TTplPartSequence &other) : ISequence<TTplPart *>() {
  for (TTplPart *part : other)
    addAsLast(part->deepCopy());
}
TTplPartSequence &TTplPartSequence::operator=(const TTplPartSequence &other) {
  if (this == &other)
    return *this;
  removeAll();
  for (TTplPart *part : other)
    addAsLast(part->deepCopy());
  return *this;
}
TTplPartSequence::~TTplPartSequence() = default;

TTplPartCodeSequence::TTplPartCodeSequence() = default;
TTplPartCodeSequence::TTplPartCodeSequence(const TTplPartCodeSequence &other)
    : ISequence<TTplPartCode *>() {
  for (TTplPartCode *part : other)
    addAsLast(static_cast<TTplPartCode *>(part->deepCopy()));
}
TTplPartCodeSequence &TTplPartCodeSequence::operator=(const TTplPartCodeSequence &other) {
  if (this == &other)
    return *this;
  removeAll();
  for (TTplPartCode *part : other)
    addAsLast(static_cast<TTplPartCode *>(part->deepCopy()));
  return *this;
}
TTplPartCodeSequence::~TTplPartCodeSequence() = default;

TTplPartVisitor::TTplPartVisitor() = default;
TTplPartVisitor::TTplPartVisitor(const TTplPartVisitor &) = default;
TTplPartVisitor &TTplPartVisitor::operator=(const TTplPartVisitor &) = default;
TTplPartVisitor::~TTplPartVisitor() = default;

TTplWalker::TTplWalker() = default;
TTplWalker::TTplWalker(const TTplWalker &) = default;
TTplWalker &TTplWalker::operator=(const TTplWalker &) = default;
TTplWalker::~TTplWalker() = default;
