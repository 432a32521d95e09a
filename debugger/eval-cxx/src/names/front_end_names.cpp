// Re-encoding of decoded decorated names in the front end's mangling.
#include "front_end_names.h"

#include "ms_demangle.h"

#include <string>
#include <string_view>
#include <vector>

namespace {

struct Code {
  std::string_view text;
  const char *code;
};

// The text after "operator" and its code.
const Code kOperatorCodes[] = {
    {"*", "ml"},  {"*=", "amu"}, {"/", "dv"},    {"/=", "adv"},    {"%", "md"},   {"%=", "amd"},
    {"+", "pl"},  {"++", "pp"},  {"+=", "apl"},  {"-", "mi"},      {"--", "mm"},  {"-=", "ami"},
    {"->", "rf"}, {"->*", "rm"}, {"<<", "ls"},   {"<", "lt"},      {"<=", "le"},  {"<<=", "als"},
    {">>", "rs"}, {">", "gt"},   {">=", "ge"},   {">>=", "ars"},   {"=", "as"},   {"~", "co"},
    {"==", "eq"}, {"!", "nt"},   {"!=", "ne"},   {"&", "ad"},      {"&&", "aa"},  {"&=", "aad"},
    {"|", "or"},  {"||", "oo"},  {"|=", "aor"},  {"^", "er"},      {"^=", "aer"}, {",", "cm"},
    {"()", "cl"}, {"[]", "vc"},  {" new", "nw"}, {" delete", "dl"}};

// Whole type words and their letters; longer words come before their first word.
const Code kTypeWords[] = {{"unsigned char", "Uc"},
                           {"unsigned short", "Us"},
                           {"unsigned int", "Ui"},
                           {"unsigned long", "Ul"},
                           {"signed char", "Sc"},
                           {"signed short", "s"},
                           {"signed int", "i"},
                           {"signed long", "l"},
                           {"long double", "r"},
                           {"const", "C"},
                           {"volatile", "V"},
                           {"enum", ""},
                           {"struct", ""},
                           {"class", ""},
                           {"union", ""},
                           {"char", "c"},
                           {"double", "d"},
                           {"float", "f"},
                           {"int", "i"},
                           {"long", "l"},
                           {"short", "s"},
                           {"void", "v"}};

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isNameChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || isDigit(c) || c == '_' || c == '$';
}

std::string counted(std::string_view name) {
  return std::to_string(name.size()) + std::string(name);
}

// Length of the identifier at I (letters, digits, "_", "$" and "::").
size_t identifierLength(std::string_view t, size_t i) {
  size_t j = i;
  while (j < t.size()) {
    if (isNameChar(t[j]))
      ++j;
    else if (t[j] == ':' && j + 1 < t.size() && t[j + 1] == ':')
      j += 2;
    else
      break;
  }
  return j - i;
}

// The position of the ">" that closes the "<" at I, or npos.
size_t closingBracket(std::string_view t, size_t i) {
  int depth = 0;
  for (size_t j = i; j < t.size(); ++j) {
    if (t[j] == '<')
      ++depth;
    else if (t[j] == '>' && --depth == 0)
      return j;
  }
  return std::string_view::npos;
}

// Template arguments nested deeper than any decoded name can be are not taken apart.
constexpr int kMaxDepth = 256;

std::string letters(std::string_view t, int depth = 0);

// NAME<ARG,...>: the name's length and spelling, "X", "T" and the letters of each argument, "_".
std::string templateName(std::string_view t, int nesting = 0) {
  size_t open = t.find('<');
  if (open == std::string_view::npos)
    return counted(t);
  std::string out = counted(t.substr(0, open)) + "X";
  int depth = 0;
  size_t start = open + 1;
  for (size_t j = open + 1; j < t.size(); ++j) {
    char c = t[j];
    if (c == '<') {
      ++depth;
    } else if ((c == ',' && depth == 0) || (c == '>' && depth == 0)) {
      out += "T" + letters(t.substr(start, j - start), nesting + 1);
      start = j + 1;
      if (c == '>')
        break;
    } else if (c == '>') {
      --depth;
    }
  }
  return out + "_";
}

const Code *typeWordAt(std::string_view t, size_t i) {
  for (const Code &word : kTypeWords) {
    size_t n = word.text.size();
    if (t[i] == word.text[0] && t.substr(i, n) == word.text &&
        (i + n == t.size() || !isNameChar(t[i + n])))
      return &word;
  }
  return nullptr;
}

std::string letters(std::string_view t, int depth) {
  std::string marks;
  std::string out;
  size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c == ' ') {
      ++i;
    } else if (c == '*' || c == '&') {
      marks += c == '*' ? 'P' : 'R';
      ++i;
    } else if (t.compare(i, 3, "...") == 0) {
      out += 'e';
      i += 3;
    } else if (isDigit(c) || (c == '-' && i + 1 < t.size() && isDigit(t[i + 1]))) {
      out += c == '-' ? "SN" : "SP";
      if (c == '-')
        ++i;
      while (i < t.size() && isDigit(t[i]))
        out += t[i++];
    } else if (const Code *word = typeWordAt(t, i)) {
      out += word->code;
      i += word->text.size();
    } else if (size_t n = identifierLength(t, i)) {
      size_t close =
          i + n < t.size() && t[i + n] == '<' ? closingBracket(t, i + n) : std::string_view::npos;
      if (close != std::string_view::npos && depth < kMaxDepth) {
        out += templateName(t.substr(i, close + 1 - i), depth);
        i = close + 1;
      } else {
        out += counted(t.substr(i, n));
        i += n;
      }
    } else {
      // Declarator punctuation (function pointers, arrays): the rest is one name.
      out += counted(t.substr(i));
      break;
    }
  }
  return marks + out;
}

// The components come innermost first and are written outermost first: taken from the last,
// each is appended once (putting each in front would move the text for every component).
std::string qualifierText(const MS_Qualifier &q) {
  std::string gathered;
  for (int32_t i = q.count() - 1; i >= 0; --i) {
    std::string_view full = q.full(i);
    gathered += full == q.bare(i) ? counted(full) : templateName(full);
  }
  if (q.count() > 1)
    return "Q" + std::to_string(q.count()) + "_" + gathered;
  return gathered;
}

// Where the declared name starts: behind the last blank before the parameter list. Blanks
// inside template arguments and in "operator new" do not count.
size_t declaredNameStart(std::string_view t) {
  size_t start = 0;
  int depth = 0;
  for (size_t i = 0; i < t.size(); ++i) {
    if (t[i] == 'o' && t.substr(i, 8) == "operator" &&
        (i == 0 || t[i - 1] == ' ' || t[i - 1] == ':')) {
      i += 8;
      if (t.compare(i, 2, "()") == 0)
        i += 2;
      while (i < t.size() && t[i] != '(')
        ++i;
      if (i >= t.size())
        break;
    }
    char c = t[i];
    if (c == '<')
      ++depth;
    else if (c == '>' && depth > 0)
      --depth;
    else if (c == ' ' && depth == 0)
      start = i + 1;
    else if (c == '(' && depth == 0)
      break;
  }
  return start;
}

std::string_view stripped(std::string_view t) { return t.substr(declaredNameStart(t)); }

// The class part taken from a declaration text: the components before the name.
std::string classFromDeclaration(std::string_view declaration) {
  std::string_view t = stripped(declaration);
  t = t.substr(0, t.find('('));
  std::vector<std::string_view> parts;
  size_t from = 0;
  for (size_t sep = t.find("::"); sep != std::string_view::npos; sep = t.find("::", from)) {
    parts.push_back(t.substr(from, sep - from));
    from = sep + 2;
  }
  std::string out = parts.size() > 1 ? "Q" + std::to_string(parts.size()) + "_" : "";
  for (std::string_view part : parts)
    out += counted(part);
  return out;
}

std::string functionName(const MS_Function &f, const std::string &classPart) {
  std::string_view name = f.name();
  std::string out(name);
  if (name.substr(0, 8) == "operator") {
    for (const Code &op : kOperatorCodes) {
      if (name.substr(8) == op.text) {
        out = std::string("__") + op.code;
        break;
      }
    }
  }
  out += "__" + classPart + "F";
  for (int32_t i = 0; i < f.argumentCount(); ++i)
    out += letters(f.argument(i));
  return out;
}

std::string symbolName(const MS_Symbol &symbol) {
  switch (symbol.kind()) {
  case MS_Variable::Kind:
    return static_cast<const MS_Variable &>(symbol).name();
  case MS_DataMember::Kind: {
    const auto &member = static_cast<const MS_DataMember &>(symbol);
    return std::string(member.name()) + "__" + qualifierText(*member.qualifier());
  }
  case MS_Function::Kind:
    return functionName(static_cast<const MS_Function &>(symbol), "");
  case MS_MemberFunction::Kind: {
    const auto &member = static_cast<const MS_MemberFunction &>(symbol);
    std::string classPart = qualifierText(*member.qualifier());
    if (classPart.empty())
      classPart = classFromDeclaration(member.text());
    return functionName(member, classPart);
  }
  default:
    return "";
  }
}

} // namespace

int mangledFromDecorated(const char *decorated, IString &out) {
  const char *rest = nullptr;
  MS_SymbolPtr symbol(msDemangle(decorated, &rest, 31));
  std::string name = symbol ? symbolName(*symbol) : "";
  if (name.empty()) {
    out = IString(decorated ? decorated : "");
    return 1;
  }
  out = IString(std::move(name));
  return 0;
}

IString mangledSymbolName(const MS_Symbol &symbol) { return IString(symbolName(symbol)); }

IString mangledQualifier(const MS_Qualifier &qualifier) {
  return IString(qualifierText(qualifier));
}

IString typeLetters(const char *typeText) { return IString(letters(typeText ? typeText : "")); }

void stripDeclarationPrefix(IString &text) {
  size_t start = declaredNameStart(text.view());
  if (start > 0)
    text = IString(text.view().substr(start));
}
