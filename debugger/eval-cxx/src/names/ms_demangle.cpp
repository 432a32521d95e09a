// msDemangle: the entry of the decorated-name demangler.
#include "ms_soft_demangler.h"

#include <cstring>
#include <exception>
#include <limits>

MS_Symbol *msDemangleReporting(const char *name, const char **rest, uint32_t options,
                               std::string *message) {
  size_t length = name ? std::strlen(name) : 0;
  if (length < 4 || name[0] != '?' || std::strncmp(name, "??_R", 4) == 0 ||
      length >= std::numeric_limits<uint32_t>::max()) {
    if (rest)
      *rest = name;
    return nullptr;
  }
  try {
    MSoftDemangler demangler(name, static_cast<uint32_t>(length), options);
    MSoftDemangler::Flags flags = 0;
    if (options & MS_KeepArguments)
      flags |= MSoftDemangler::KeepArguments;
    if (options & MS_CollectScopes)
      flags |= MSoftDemangler::CollectScopes;
    MS_SymbolPtr symbol = demangler.decorated_name(flags);
    if (rest)
      *rest = name + demangler.position();
    return symbol.release();
  } catch (const UString &error) {
    if (message)
      *message = error.data();
  } catch (const std::exception &error) {
    if (message)
      *message = error.what();
  } catch (...) {
    if (message)
      *message = "unknown error";
  }
  return nullptr;
}

MS_Symbol *msDemangle(const char *name, const char **rest, uint32_t options) {
  return msDemangleReporting(name, rest, options, nullptr);
}
