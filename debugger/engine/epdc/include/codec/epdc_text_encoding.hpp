// Text encoding of packet texts: the locale's code set to UTF-8 and back.
#pragma once

#include <cstdint>

// Encodes COUNT bytes of the locale's code set as UTF-8 and answers the
// number of bytes produced; writes them and a NUL when OUT is not null.
// Bytes the code set cannot convert become "?". The conversion is opened once
// per process, without touching the process locale.
uint32_t utf8_encode(char *out, const char *characters, uint32_t count);

// Decodes UTF-8 to single bytes ("?" for a character above 0xFF) and answers
// the bytes produced; stops at a malformed or cut sequence. OUT may be INPUT.
uint32_t utf8_decode(char *out, const char *input, uint32_t count);

// The locale name of a language identifier (sublanguage * 1024 + primary
// language); "C" for an unlisted primary language.
const char *locale_name_for_langid(uint16_t langid);

// The name for the user's identifier, or for the system's when the user's is 0.
const char *locale_name_for_langids(uint16_t user, uint16_t system);

// The locale name of the user's default language, or the system's when the
// user's is 0.
const char *locale_name_for_language();
