// External names encoded as identifiers.
#include "../src/tov_identifier_encoding.h"
#include "fe/fe_strbuf.h"
#include "tov/tov_state.h"

#include <gtest/gtest.h>

#include <string>

namespace orx::fe {
namespace {

// The leading '<' shows that tovEncodeIdentifier appends to text already in the buffer; the result
// starts after it. The dollar switch is shared state, so it goes back to false before returning.
std::string encode(const char *text, bool dollars) {
  tovState().host.dollarsInIdentifiers = dollars;
  FeStrBuf buf;
  buf.append("<");
  tovEncodeIdentifier(buf, text);
  tovState().host.dollarsInIdentifiers = false;
  return buf.text() + 1; // what was appended
}

// In "A::B" the two colons are escaped one by one, giving _x3a_ twice; a digit in front gets WKR__
// and stays as it is.
TEST(TovIdentifierEncoding, TextsBecomeIdentifiers) {
  struct Case {
    const char *text;
    bool dollars;
    const char *encoded;
  } const cases[] = {
      {"A::B", false, "A_x3a__x3a_B"},
      {"2D", false, "WKR__2D"},
      {"a$b", true, "a$b"},
      {"a$b", false, "a_x24_b"},
      {"caf\xe9", false, "caf_xe9_"},
      {"_x", false, "_x"},
      {"", false, ""},
      {"a b", false, "a_x20_b"},
      {"9", true, "WKR__9"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(encode(c.text, c.dollars), c.encoded) << c.text;
}

} // namespace
} // namespace orx::fe
