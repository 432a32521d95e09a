// Macro transformations: rewrite a macro value on its way into the output.
#pragma once

#include "iexcept.hpp"
#include "istring.hpp"

#include <memory>

// An engine state that cannot happen; carries the text only.
class TTplInternalException : public IException {
public:
  TTplInternalException(const char *location, const char *text);
  TTplInternalException(const TTplInternalException &) = default;
  ~TTplInternalException() override;
  const char *name() const override;
};

class PTplTransform;

class TTplTransform {
public:
  class TUnknownTransformationException : public IException {
  public:
    explicit TUnknownTransformationException(const IString &transformation);
    TUnknownTransformationException(const TUnknownTransformationException &) = default;
    ~TUnknownTransformationException() override;
    const char *name() const override;
  };

  TTplTransform(const char *text);
  TTplTransform(const IString &text);
  TTplTransform(const TTplTransform &other);
  TTplTransform &operator=(const TTplTransform &other);
  ~TTplTransform();

  // VALUE rewritten; POSITION is its 1-based place among the macro's
  // values, COUNT their number (not used).
  IString transform(const IString &value, int position, int count) const;

private:
  std::unique_ptr<PTplTransform> fImpl;
};

// Shortens TEXT to MAXLENGTH characters: from START on, vowels are dropped
// until it fits; a text still too long when the scan passes MAXLENGTH is cut.
IString munge(IString text, int maxLength, int start);
