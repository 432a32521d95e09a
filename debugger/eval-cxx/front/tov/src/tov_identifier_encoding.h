// Turns a text (an external class name) into a valid identifier that no other text maps to.
#pragma once

namespace orx::fe {

class FeStrBuf;

// Appends TEXT encoded to BUF: "WKR__" before a leading digit; letters, digits, `_` (and `$`
// when dollar signs are allowed) as they are; any other byte as "_x", two hex digits and "_".
FeStrBuf &tovEncodeIdentifier(FeStrBuf &buf, const char *text);

} // namespace orx::fe
