// The expression parser: tokens into an expression tree, by precedence
// climbing over the lexer's tokens. Each token becomes a lexeme node; literals
// and operators are relabelled in place and every other construct gets a node
// of its own, so that the chains read in evaluation order. A text that needs
// more than the parse stack, or more than 15 names or arguments in one list,
// is refused.
#include "expression_tree.hpp"

#include "pli_eval.hpp"
#include "runtime_snapshot.hpp"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace plieval {

namespace {

class Parser {
public:
  Parser(const void *text, uint32_t length, const CURRENT_BLK *block)
      : text_(static_cast<const uint8_t *>(text)), length_(length), dropped_(reportCount(1008)) {
    setTables(block);
    mapToCodePage();
    TXT_LEX_INIT(text_, length_);
    advance();
  }

  TXT_NODE *parse(int mode) {
    TXT_NODE *root = mode == 0 ? expression() : assignment();
    // A character the lexer dropped would leave the rest of the text to be
    // answered as if it were the expression: refused instead.
    if (reportCount(1008) != dropped_) {
      refuseDropped();
      return nullptr;
    }
    if (root == nullptr || failed_)
      return nullptr;
    if (mode == 1 && kind() == LEX_SEMICOLON)
      advance();
    if (kind() != LEX_EOF)
      return nullptr;
    root->next = nullptr;
    root->previous = nullptr;
    return root;
  }

private:
  void setTables(const CURRENT_BLK *block) {
    if (block == nullptr || block->block2 == nullptr) {
      TXT_LEX_TABLES(nullptr, nullptr);
      return;
    }
    const uint8_t *defaults = defaultClassTable();
    for (int i = 0; i < 256; ++i)
      classes_[i] = defaults[i];
    if (block->block2->class_table != nullptr)
      for (int i = 0; i < 256; ++i)
        classes_[i] |= block->block2->class_table[i];
    const uint8_t *translation =
        block->block1 != nullptr ? block->block1->translation_table : nullptr;
    TXT_LEX_TABLES(translation, classes_.data());
  }

  // Texts come in UTF-8; the program's characters are the code page's bytes (ISO 8859-1).
  // A text that is UTF-8 has each character up to U+00FF made its byte, so that 'ä' is the
  // one character the program holds, and a not sign U+00AC outside a string becomes the byte
  // the program's class table makes its not sign (the code page's not sign where the table
  // has it), the operator a compiled program's source has. A character past U+00FF has no byte and
  // stays as it came, for the lexer to refuse; a text that is no UTF-8 is taken as bytes.
  void mapToCodePage() {
    static constexpr uint8_t sign = 0xAC;
    const uint8_t *end = text_ + length_;
    bool wide = false;
    for (const uint8_t *at = text_; at < end; ++at) {
      if (*at < 0x80)
        continue;
      const int more = *at >= 0xF0 ? 3 : *at >= 0xE0 ? 2 : *at >= 0xC2 ? 1 : -1;
      if (more < 0 || end - at <= more)
        return;
      for (int k = 1; k <= more; ++k)
        if ((at[k] & 0xC0) != 0x80)
          return;
      wide = wide || more == 1;
      at += more;
    }
    if (!wide)
      return;
    int byte = sign;
    if (classes_[static_cast<uint8_t>('A')] != 0) {
      byte = -1;
      for (int c = 0; c < 256 && byte != sign; ++c)
        if (classes_[c] == not_class && (byte < 0x80 || c == sign))
          byte = c;
      if (byte < 0)
        byte = sign;
    }
    mapped_.reserve(length_);
    uint8_t quote = 0; // inside a string the not sign is a character, not the operator
    for (const uint8_t *at = text_; at < end; ++at) {
      if (*at == 0xC2 || *at == 0xC3) {
        const uint8_t character = static_cast<uint8_t>(((*at & 0x03) << 6) | (at[1] & 0x3F));
        mapped_.push_back(character == sign && quote == 0 ? static_cast<uint8_t>(byte) : character);
        ++at;
        continue;
      }
      if (*at == '\'' || *at == '"')
        quote = quote == 0 ? *at : quote == *at ? 0 : quote;
      mapped_.push_back(*at);
    }
    text_ = mapped_.data();
    length_ = static_cast<uint32_t>(mapped_.size());
  }

  uint16_t kind() const { return lookahead_->token.kind; }

  // The lookahead becomes a node of its own; the next token is read.
  TXT_NODE *advance() {
    TXT_NODE *taken = lookahead_;
    lookahead_ = static_cast<TXT_NODE *>(GET_SCRATCH_ZERO(sizeof(TXT_NODE)));
    lookahead_->kind = TXT_LEXEME;
    TXT_NEXT_LEXEME(&lookahead_->token);
    return taken;
  }

  bool push() {
    if (++depth_ > kParseStackMax)
      failed_ = true;
    return !failed_;
  }
  void pop() { --depth_; }

  TXT_NODE *fail() {
    failed_ = true;
    return nullptr;
  }

  static TXT_NODE *chain(std::initializer_list<TXT_NODE *> nodes) {
    return chainOf(std::vector<TXT_NODE *>(nodes));
  }

  static TXT_NODE *chainOf(const std::vector<TXT_NODE *> &nodes) {
    TXT_NODE *first = nullptr, *last = nullptr;
    for (TXT_NODE *node : nodes) {
      node->previous = last;
      node->next = nullptr;
      if (last != nullptr)
        last->next = node;
      else
        first = node;
      last = node;
    }
    return first;
  }

  static TXT_NODE *node(uint8_t kind) {
    auto *n = static_cast<TXT_NODE *>(GET_SCRATCH_ZERO(sizeof(TXT_NODE)));
    n->kind = kind;
    return n;
  }

  static TXT_NODE *expressionOf(std::initializer_list<TXT_NODE *> children) {
    TXT_NODE *e = node(TXT_EXPRESSION);
    e->expr.first = chain(children);
    return e;
  }

  static TXT_LIST *list() { return static_cast<TXT_LIST *>(GET_SCRATCH_ZERO(sizeof(TXT_LIST))); }

  bool append(TXT_LIST *to, const void *entry) {
    if (to->count >= kTxtListMax) {
      failed_ = true;
      return false;
    }
    to->entries[to->count++] = entry;
    return true;
  }

  static int level(uint16_t kind) {
    switch (kind) {
    case LEX_VRULE:
    case LEX_NOT:
      return 1;
    case LEX_AND:
      return 2;
    case LEX_EQUALS:
    case LEX_GT:
    case LEX_GE:
    case LEX_LT:
    case LEX_LE:
    case LEX_NE:
      return 3;
    case LEX_DBL_VRULE:
      return 4;
    case LEX_PLUS:
    case LEX_MINUS:
      return 5;
    case LEX_STAR:
    case LEX_SLASH:
      return 6;
    default:
      return 0;
    }
  }

  static bool isConstant(uint16_t kind) {
    return kind == LEX_INTEGER || kind == LEX_REAL || kind == LEX_IMAG || kind == LEX_STRING ||
           kind == LEX_BIT_STR || kind == LEX_GRAPHIC_STR || kind == LEX_NATURAL;
  }

  static bool isAssignment(uint16_t kind) {
    switch (kind) {
    case LEX_EQUALS:
    case LEX_NE:
    case LEX_PLUS_EQUALS:
    case LEX_MINUS_EQUALS:
    case LEX_STAR_EQUALS:
    case LEX_SLASH_EQUALS:
    case LEX_VRULE_EQUALS:
    case LEX_AND_EQUALS:
    case LEX_DBL_VRULE_EQUALS:
      return true;
    default:
      return false;
    }
  }

  TXT_NODE *expression(int min_level = 1) {
    TXT_NODE *left = operand();
    while (left != nullptr && !failed_) {
      if (kind() == LEX_DBL_STAR) {
        setRefusal(kPowerNotEvaluated);
        return fail();
      }
      const int l = level(kind());
      if (l < min_level || l == 0)
        break;
      if (!push())
        return nullptr;
      TXT_NODE *op = advance();
      TXT_NODE *right = expression(l + 1);
      pop();
      if (right == nullptr)
        return fail();
      op->kind = TXT_INFIX_OP;
      left = expressionOf({left, right, op});
    }
    return failed_ ? nullptr : left;
  }

  TXT_NODE *operand() {
    const uint16_t k = kind();
    if (isConstant(k)) {
      TXT_NODE *constant = advance();
      constant->kind = TXT_CONSTANT;
      return constant;
    }
    if (k == LEX_NOT || k == LEX_PLUS || k == LEX_MINUS) {
      if (!push())
        return nullptr;
      TXT_NODE *op = advance();
      TXT_NODE *inner = operand();
      pop();
      if (inner == nullptr)
        return fail();
      op->kind = TXT_PREFIX_OP;
      return expressionOf({inner, op});
    }
    if (k == LEX_LPAREN) {
      if (!push())
        return nullptr;
      TXT_NODE *open = advance();
      TXT_NODE *inner = expression();
      pop();
      if (inner == nullptr || kind() != LEX_RPAREN)
        return fail();
      TXT_NODE *close = advance();
      return expressionOf({open, inner, close});
    }
    if (k == LEX_IDENTIFIER) {
      TXT_NODE *reference = referenceChain();
      if (reference == nullptr)
        return fail();
      return expressionOf({reference});
    }
    return fail();
  }

  // An argument list after "(" up to and with ")", appended to run.
  bool argumentList(std::vector<TXT_NODE *> &run) {
    if (!push())
      return false;
    run.push_back(advance()); // "("
    uint32_t count = 0;
    if (kind() != LEX_RPAREN) {
      for (;;) {
        if (++count > kTxtListMax)
          return fail(), false;
        if (kind() == LEX_STAR) {
          TXT_NODE *star = advance();
          if (kind() != LEX_COMMA && kind() != LEX_RPAREN)
            return fail(), false;
          run.push_back(star);
        } else {
          TXT_NODE *argument = expression();
          if (argument == nullptr)
            return fail(), false;
          run.push_back(argument);
        }
        if (kind() != LEX_COMMA)
          break;
        run.push_back(advance());
      }
    }
    pop();
    if (kind() != LEX_RPAREN)
      return fail(), false;
    run.push_back(advance());
    return true;
  }

  // name ( args ) . name ( args ) ... ; or name (: type , args :)
  TXT_NODE *referencePart(TXT_NODE *qualifier, uint16_t locator) {
    std::vector<TXT_NODE *> run;
    if (locator != 0)
      run.push_back(advance()); // the locator token
    if (kind() != LEX_IDENTIFIER)
      return fail();
    TXT_NODE *first = advance();
    run.push_back(first);
    if (locator == 0 && kind() == LEX_LPAREN_COLON)
      return typeFunction(first);
    TXT_NODE *ref = node(TXT_RFRNC);
    ref->ref.names = list();
    append(ref->ref.names, first->token.text);
    int pushed = 0;
    for (;;) {
      if (kind() == LEX_LPAREN) {
        if (!argumentList(run))
          return nullptr;
        if (kind() != LEX_PERIOD)
          break;
      }
      if (kind() != LEX_PERIOD)
        break;
      if (!push())
        return nullptr;
      ++pushed;
      run.push_back(advance());
      if (kind() != LEX_IDENTIFIER)
        return fail();
      TXT_NODE *name = advance();
      run.push_back(name);
      if (!append(ref->ref.names, name->token.text))
        return nullptr;
    }
    depth_ -= pushed;
    if (failed_)
      return nullptr;
    ref->ref.sublist = chainOf(run);
    ref->locator = locator;
    ref->ref.qualifier = qualifier;
    return ref;
  }

  TXT_NODE *referenceChain() {
    TXT_NODE *ref = referencePart(nullptr, 0);
    int pushed = 0;
    while (ref != nullptr && (kind() == LEX_LCTR || kind() == LEX_EQUALS_GT)) {
      if (!push())
        return nullptr;
      ++pushed;
      ref->next = nullptr;
      ref->previous = nullptr;
      ref = referencePart(ref, kind());
    }
    depth_ -= pushed;
    return failed_ ? nullptr : ref;
  }

  TXT_NODE *typeFunction(TXT_NODE *function) {
    if (!push())
      return nullptr;
    advance(); // "(:"
    if (kind() != LEX_IDENTIFIER)
      return fail();
    TXT_NODE *type = advance();
    TXT_NODE *fun = node(TXT_TYPE_FUN);
    fun->type_fun.function = function->token.text;
    fun->type_fun.type_name = type->token.text;
    while (kind() == LEX_COMMA) {
      advance();
      TXT_NODE *argument = expression();
      if (argument == nullptr)
        return fail();
      if (fun->type_fun.arguments == nullptr)
        fun->type_fun.arguments = list();
      argument->next = nullptr;
      argument->previous = nullptr;
      if (!append(fun->type_fun.arguments, argument))
        return nullptr;
    }
    pop();
    if (kind() != LEX_COLON_RPAREN)
      return fail();
    advance();
    return fun;
  }

  TXT_NODE *assignment() {
    if (kind() != LEX_IDENTIFIER)
      return fail();
    TXT_NODE *target = referenceChain();
    if (target == nullptr || !isAssignment(kind()))
      return fail();
    TXT_NODE *op = advance();
    TXT_NODE *source = expression();
    if (source == nullptr)
      return fail();
    op->kind = TXT_ASSIGN_OP;
    return expressionOf({expressionOf({target}), source, op});
  }

  // The refusal names the first character outside strings and comments that
  // the tables give no class (or %).
  void refuseDropped() {
    const uint8_t *classes =
        classes_[static_cast<uint8_t>('A')] != 0 ? classes_.data() : defaultClassTable();
    uint8_t quote = 0;
    bool comment = false;
    std::string shown;
    for (uint32_t k = 0; k < length_ && shown.empty(); ++k) {
      const uint8_t c = text_[k];
      if (comment) {
        comment = !(c == '*' && k + 1 < length_ && text_[k + 1] == '/');
        k += comment ? 0 : 1;
      } else if (quote != 0) {
        quote = c == quote ? 0 : quote;
      } else if (c == '\'' || c == '"') {
        quote = c;
      } else if (c == '/' && k + 1 < length_ && text_[k + 1] == '*') {
        comment = true;
        ++k;
      } else if (classes[c] == 0 || c == '%') {
        // A byte of a UTF-8 sequence: the whole character (in a text made the code page's
        // bytes, only the characters it has no byte for are sequences).
        uint32_t end = k + 1;
        const bool lead = mapped_.empty() ? c >= 0xC0 : c >= 0xE0;
        while (lead && end < length_ && (text_[end] & 0xC0) == 0x80)
          ++end;
        shown.assign(reinterpret_cast<const char *>(text_ + k), end - k);
      }
    }
    SET_INSERT_TEXT(1, varying(shown.empty() ? std::string("?") : shown).data());
    setRefusal(1008);
  }
  static std::vector<uint8_t> varying(const std::string &text) {
    std::vector<uint8_t> out(2 + text.size());
    out[0] = static_cast<uint8_t>(text.size());
    out[1] = static_cast<uint8_t>(text.size() >> 8);
    std::copy(text.begin(), text.end(), out.begin() + 2);
    return out;
  }

  // The lexer's class of the not sign.
  static constexpr uint8_t not_class = 2;
  const uint8_t *text_;
  uint32_t length_;
  std::vector<uint8_t> mapped_; // the text in the code page's bytes, when it came as UTF-8
  uint32_t dropped_;
  TXT_NODE *lookahead_ = nullptr;
  int depth_ = 0;
  bool failed_ = false;
  std::array<uint8_t, 256> classes_{};
};

} // namespace

TXT_NODE *TXT_PARSE(const void *text, uint32_t length, const CURRENT_BLK *block, int mode) {
  Parser parser(text, length, block);
  return parser.parse(mode);
}

} // namespace plieval

extern "C" {

TXT_NODE *TXT_PARSE_EXP(const void *text, uint32_t length, const CURRENT_BLK *block) {
  return plieval::TXT_PARSE(text, length, block, 0);
}

TXT_NODE *TXT_PARSE_ASSIGN(const void *text, uint32_t length, const CURRENT_BLK *block) {
  return plieval::TXT_PARSE(text, length, block, 1);
}

} // extern "C"
