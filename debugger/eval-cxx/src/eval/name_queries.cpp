// The engine's two name queries: display forms of a debuggee's symbol names.
#include "eval/entry_points.h"
#include "name_converters.h"

#include <cstring>
#include <memory>
#include <new>

namespace orx::cx {

namespace {

void clear(const char **out) {
  if (out != nullptr)
    *out = nullptr;
}

// Made by the first query that asks for it and kept while the evaluator is loaded.
std::unique_ptr<NameConverter> &nameConverter() {
  static std::unique_ptr<NameConverter> converter;
  return converter;
}

// The texts handed back stay valid until the next query of the same kind.
IString *queryTexts() {
  static IString texts[2];
  return texts;
}

IString *partTexts() {
  static IString texts[3];
  return texts;
}

} // namespace

uint16_t DbgNameQuery(uint32_t selector, const char *name, const char **first,
                      const char **second) {
  std::unique_ptr<NameConverter> &converter = nameConverter();
  if (!converter && selector == 0) {
    try {
      converter = std::make_unique<NameConverter>();
    } catch (const std::bad_alloc &) {
      converter.reset();
    }
  }
  clear(first);
  clear(second);
  if (!converter)
    return 68;
  const char *text = name != nullptr ? name : "";
  IString *out = queryTexts();
  converter->convert(text, out[0], out[1]);
  // Compared over the name's length: a full text that only adds to the name is no conversion.
  const size_t length = std::strlen(text);
  const bool same = out[0].length() >= length && std::memcmp(out[0].data(), text, length) == 0;
  if (same)
    return 67;
  if (first != nullptr)
    *first = out[0].data();
  if (second != nullptr)
    *second = out[1].data();
  return 66;
}

uint16_t DbgNamePartsQuery(uint32_t selector1, uint32_t selector2, const char *name,
                           const char **first, const char **second, const char **third) {
  clear(first);
  clear(second);
  clear(third);
  if (selector1 != 1 || selector2 != 0)
    return 70;
  static NamePartsConverter parts;
  IString *out = partTexts();
  parts.parse(name != nullptr ? name : "", out[0], out[1], out[2]);
  if (out[0].isEmpty())
    return 72;
  if (first != nullptr)
    *first = out[0].data();
  if (second != nullptr)
    *second = out[1].data();
  if (third != nullptr)
    *third = out[2].data();
  return 69;
}

} // namespace orx::cx
