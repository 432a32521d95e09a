// String collections of the template engine.
#include "tplstrings.hpp"

TStringSequence::TStringSequence() = default;
TStringSequence::TStringSequence(const TStringSequence &other) = default;
TStringSequence &TStringSequence::operator=(const TStringSequence &other) = default;
TStringSequence::~TStringSequence() = default;

TStringSequenceHashMap::TStringSequenceHashMap() = default;
TStringSequenceHashMap::TStringSequenceHashMap(const IString &key, const TStringSequence &data)
    : fKey(key), fData(data) {}

TStringHashMap::TStringHashMap() = default;
TStringHashMap::TStringHashMap(const IString &key, const IString &data) : fKey(key), fData(data) {}
