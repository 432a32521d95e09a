// Encoded special names and their printable forms.
#include "fe/fe_special_names.h"

#include "fe/fe_arena.h"
#include "fe/fe_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_strbuf.h"
#include "fe/fe_token_kinds.h"
#include "fe/fe_type.h"

#include <cctype>
#include <cstring>
#include <string>

namespace orx::fe {
namespace {

struct Special {
  const char *name;
  const char *printable; // preset text; null: made from the operator's spelling
};

constexpr int kCount = kFeLastSpecialKind - kFeFirstSpecialKind + 1;

const Special kSpecials[kCount] = {
    {"", ""},
    {"__ml", nullptr},
    {"__dv", nullptr},
    {"__md", nullptr},
    {"__pl", nullptr},
    {"__mi", nullptr},
    {"__ls", nullptr},
    {"__rs", nullptr},
    {"__ad", nullptr},
    {"__er", nullptr},
    {"__or", nullptr},
    {"__as", nullptr},
    {"__co", nullptr},
    {"__lt", nullptr},
    {"__gt", nullptr},
    {"__cm", nullptr},
    {"__rf", nullptr},
    {"__pp", nullptr},
    {"__mm", nullptr},
    {"__rm", nullptr},
    {"__le", nullptr},
    {"__ge", nullptr},
    {"__eq", nullptr},
    {"__ne", nullptr},
    {"__aa", nullptr},
    {"__oo", nullptr},
    {"__nt", nullptr},
    {"__amu", nullptr},
    {"__adv", nullptr},
    {"__amd", nullptr},
    {"__apl", nullptr},
    {"__ami", nullptr},
    {"__als", nullptr},
    {"__ars", nullptr},
    {"__aad", nullptr},
    {"__aer", nullptr},
    {"__aor", nullptr},
    {"__ct", "constructor"},
    {"__dt", "destructor"},
    {"__cl", "operator()"},
    {"__vc", "operator[]"},
    {"__nw", "operator new"},
    {"__dl", "operator delete"},
    {"__pm", "member pointer"},
    {"__pmf", "member pointer"},
    {"__tovpm", "member pointer"},
    {"__tovpf", "member pointer"},
    {"__sinit", ""},
    {"__sterm", ""},
    {"__", ""},
    {"__vfp", ""},
    {"__vtt", ""},
    {"__vftyp", ""},
    {"__vn", "operator new[]"},
    {"__vd", "operator delete[]"},
    {"__op", "conversion function"},
};

// Printable operator texts, made on first use.
const char *gMade[kCount] = {};

const char *copyToArena(const std::string &s) {
  auto *p = static_cast<char *>(feOpTextArena().alloc(s.size() + 1));
  std::memcpy(p, s.c_str(), s.size() + 1);
  return p;
}

const char *printableOf(int index) {
  const Special &s = kSpecials[index];
  if (s.printable)
    return s.printable;
  if (!gMade[index]) {
    const std::string_view op = tokenSpellingOf(index + kFeFirstSpecialKind);
    std::string text = "operator";
    if (!op.empty() && (std::isalpha(static_cast<unsigned char>(op[0])) || op[0] == '_'))
      text += ' ';
    text.append(op);
    gMade[index] = copyToArena(text);
  }
  return gMade[index];
}

bool startsWith(const char *s, const char *prefix) {
  return std::strncmp(s, prefix, std::strlen(prefix)) == 0;
}

} // namespace

FeArena &feOpTextArena() {
  static FeArena arena("OpText");
  return arena;
}

FeArena &feNameArena() {
  static FeArena arena("name");
  return arena;
}

const char *feSpecialName(int kind) {
  if (kind < kFeFirstSpecialKind || kind > kFeLastSpecialKind)
    return nullptr;
  return kSpecials[kind - kFeFirstSpecialKind].name;
}

FeIdent *feOperatorIdent(int kind) {
  const char *name = feSpecialName(kind);
  return name ? identLookup(name, -1, false) : nullptr;
}

int feOperatorKind(const FeIdent *ident) {
  if (!ident)
    return 0;
  for (int i = 1; i < kCount; ++i)
    if (ident->spelling() == kSpecials[i].name)
      return i + kFeFirstSpecialKind;
  return startsWith(ident->text, "__op") ? kFeLastSpecialKind : 0;
}

void feScopePrefix(FeStrBuf &buffer, FeScope *scope) {
  if (!scope)
    return;
  feScopePrefix(buffer, scope->enclosing);
  if (FeClassType *cls = scope->classType()) {
    buffer.append(cls->name ? cls->name->text : "");
    buffer.append("::");
  }
}

const char *FeType::fullName(const char *name, const FeDecl *decl, FeScope *context) {
  if (!name)
    return name;
  FeClassType *cls = decl && decl->scope() ? decl->scope()->classType() : nullptr;
  if (cls && cls->name && (std::strcmp(name, "__ct") == 0 || std::strcmp(name, "__dt") == 0)) {
    FeStrBuf text;
    if (name[2] == 'c') {
      if (context != cls)
        feScopePrefix(text, cls->enclosing);
      text.append(cls->name->text);
      text.append("::");
    } else {
      text.appendChar('~');
    }
    text.append(cls->name->text);
    return copyToArena(std::string(text.view()));
  }
  if (startsWith(name, "__tf")) {
    // A type-function name: a length, then that many characters before the name proper.
    const char *p = name + 4;
    size_t n = 0;
    while (std::isdigit(static_cast<unsigned char>(*p)))
      n = n * 10 + static_cast<size_t>(*p++ - '0');
    const size_t rest = std::strlen(p);
    return fullName(p + (n < rest ? n : rest), decl, context);
  }
  for (int i = 1; i <= 208 - kFeFirstSpecialKind; ++i)
    if (std::strcmp(name, kSpecials[i].name) == 0)
      return printableOf(i);
  const size_t len = std::strlen(name);
  for (int i = 209 - kFeFirstSpecialKind; i < kCount; ++i) {
    const char *prefix = kSpecials[i].name;
    if (!startsWith(name, prefix))
      continue;
    const size_t plen = std::strlen(prefix);
    if (i == 209 - kFeFirstSpecialKind || i == 210 - kFeFirstSpecialKind) {
      // "__sinit"/"__sterm": the name up to the first underscore after the prefix.
      const char *cut = std::strchr(name + plen, '_');
      return cut ? copyToArena(std::string(name, static_cast<size_t>(cut - name))) : name;
    }
    const bool digitAfter = std::isdigit(static_cast<unsigned char>(name[plen]));
    const bool endsInUnderscores = len >= 2 && name[len - 1] == '_' && name[len - 2] == '_';
    // An entry with nothing to print ("__", "__vfp") stands only for its numbered names: any
    // other name that merely begins with it keeps its spelling.
    if (!*kSpecials[i].printable && !digitAfter)
      continue;
    if (digitAfter || !endsInUnderscores)
      return printableOf(i);
  }
  return name;
}

} // namespace orx::fe
