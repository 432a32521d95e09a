// The expression parser: tokens to the expression tree (DbgBuildExprIntRep),
// and freeing the tree (DbgFreeExprIntRep).
#include "cob_eval.hpp"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

namespace {

constexpr size_t max_text = 32767;

using Node = std::unique_ptr<CobExprNode>;

// A recursive descent parser with one token of lookahead. Each parsing method starts with token_
// on the first token of its part and leaves it on the first token after that part. A null node
// means a syntax error and is handed up through every caller.
class Parser {
public:
  explicit Parser(const std::string &text) : scanner_(text) { advance(); }

  Node text() {
    if (at_end())
      return nullptr;
    Node tree = expression();
    if (!tree)
      return nullptr;
    // One closing semicolon is allowed, and then the text must end. Text left over, or a token the
    // scanner rejected, is caught here because its code is not 128.
    if (token_.code == 103)
      advance();
    if (token_.code != 128)
      return nullptr;
    return tree;
  }

private:
  void advance() { token_ = scanner_.next(); }
  bool at_end() const { return token_.code == 128 || token_.code == 103; }
  // Words such as NOT and OF arrive as ordinary name tokens. The scanner has folded them, so lower
  // case matches too.
  bool word(const char *w) const { return token_.code == 164 && token_.source == w; }

  // Refuses a null left side, so callers need not test it, but accepts a null right one, which a
  // range without length needs. The operator limit also bounds chains like A + A + A, which grow
  // in a loop and do not count towards depth_.
  Node op(uint16_t code, Node left, Node right) {
    if (!left || ++operators_ > 1000)
      return nullptr;
    auto node = std::make_unique<CobExprNode>();
    node->node_class = 1;
    node->operation = code;
    node->left = std::move(left);
    node->right = std::move(right);
    return node;
  }

  // At most one relation, with arithmetic on its left and a single operand on its right: A + 1 = B
  // is accepted, while A = B + 1 leaves the plus unread and text() refuses it.
  Node expression() {
    Node left = arithmetic();
    if (!left)
      return nullptr;
    uint16_t code = 0;
    // NOT goes only with =, > and <.
    if (word("NOT")) {
      advance();
      code = token_.code == 107   ? cobop_ne
             : token_.code == 108 ? cobop_not_gt
             : token_.code == 110 ? cobop_not_lt
                                  : 0;
      if (code == 0)
        return nullptr;
    } else {
      switch (token_.code) {
      case 107:
        code = cobop_eq;
        break;
      case 108:
        code = cobop_gt;
        break;
      case 109:
        code = cobop_ge;
        break;
      case 110:
        code = cobop_lt;
        break;
      case 111:
        code = cobop_le;
        break;
      default:
        return left;
      }
    }
    advance();
    Node right = operand();
    if (!right)
      return nullptr;
    return op(code, std::move(left), std::move(right));
  }

  // Binding: ** tightest, then * and /, then + and -.
  Node arithmetic() { return sum(); }
  Node sum() {
    Node left = product();
    // The loop groups from the left: 9 - 3 - 2 becomes (9 - 3) - 2.
    while (left && (token_.code == 116 || token_.code == 117)) {
      const uint16_t code = token_.code == 116 ? cobop_add : cobop_subtract;
      advance();
      Node right = product();
      if (!right)
        return nullptr;
      left = op(code, std::move(left), std::move(right));
    }
    return left;
  }
  Node product() {
    Node left = power();
    while (left && (token_.code == 114 || token_.code == 118)) {
      const uint16_t code = token_.code == 114 ? cobop_multiply : cobop_divide;
      advance();
      Node right = power();
      if (!right)
        return nullptr;
      left = op(code, std::move(left), std::move(right));
    }
    return left;
  }
  Node power() {
    Node left = operand();
    // Powers group from the left as well: 2 ** 3 ** 2 becomes (2 ** 3) ** 2.
    while (left && token_.code == 115) {
      advance();
      Node right = operand();
      if (!right)
        return nullptr;
      left = op(cobop_power, std::move(left), std::move(right));
    }
    return left;
  }

  static Node leaf(std::unique_ptr<CobOperand> operand) {
    auto node = std::make_unique<CobExprNode>();
    node->node_class = 2;
    node->operand = std::move(operand);
    return node;
  }

  Node literal() {
    auto o = std::make_unique<CobOperand>();
    o->kind = 2;
    switch (token_.code) {
    case 158:
      o->literal_type = lit_text;
      o->text = token_.value;
      // For text and double-byte literals, integer holds the length in bytes.
      o->integer = static_cast<int32_t>(o->text.size());
      break;
    case 159: {
      o->literal_type = lit_hex;
      o->text = token_.source;
      // The number comes from the digits between the quotes, while text keeps the whole literal:
      // X'1F' gives 31.
      o->integer = static_cast<int32_t>(std::strtoul(token_.value.c_str(), nullptr, 16));
      break;
    }
    case 162:
      // Double-byte characters take two bytes each, so an odd count cannot be whole characters.
      if (token_.value.size() % 2 != 0)
        return nullptr;
      o->literal_type = lit_dbcs;
      o->text = token_.value;
      o->integer = static_cast<int32_t>(o->text.size());
      break;
    // Unsigned, plus and minus numbers have separate token codes, but the sign is still in the
    // source, where strtol reads it.
    case 165:
    case 122:
    case 123:
      o->literal_type = lit_integer;
      o->text = token_.source;
      o->integer = static_cast<int32_t>(std::strtol(o->text.c_str(), nullptr, 10));
      break;
    case 167:
      o->literal_type = lit_decimal;
      o->text = token_.source;
      o->real = std::strtod(o->text.c_str(), nullptr);
      break;
    default:
      return nullptr;
    }
    advance();
    return leaf(std::move(o));
  }

  Node plain_name() {
    if (token_.code != 164)
      return nullptr;
    auto o = std::make_unique<CobOperand>();
    o->kind = 1;
    o->name = token_.source;
    advance();
    return leaf(std::move(o));
  }

  // name { (OF | IN) name }, qualifiers binding right to left.
  Node qualified() {
    // Every OF adds a level of recursion, so a long chain of qualifiers counts towards the same
    // limit as nested subscripts.
    Depth guard(depth_);
    if (!guard.ok())
      return nullptr;
    Node name = plain_name();
    if (!name)
      return nullptr;
    if (!word("OF") && !word("IN"))
      return name;
    advance();
    // A OF B OF C becomes qualify(A, qualify(B, C)). cob_qualify depends on this shape: a bare
    // name on the left and something it can run on the right.
    Node qualifier = qualified();
    if (!qualifier)
      return nullptr;
    return op(cobop_qualify, std::move(name), std::move(qualifier));
  }

  Node operand() {
    Depth guard(depth_);
    if (!guard.ok())
      return nullptr;
    if (token_.code != 164)
      return literal();
    Node ref = qualified();
    if (!ref || token_.code != 104)
      return ref;
    advance();
    Node first = arithmetic();
    if (!first)
      return nullptr;
    // Only the token after the first expression tells a reference modification from a subscript,
    // as both begin with a parenthesis.
    if (token_.code == 102)
      return range_rest(std::move(ref), std::move(first));
    ref = op(cobop_subscript, std::move(ref), std::move(first));
    // Commas are optional, so T(1 2) and T(1, 2) build the same tree. If the closing parenthesis
    // is missing, arithmetic() fails at the end of the text and the loop stops.
    while (token_.code != 105) {
      if (token_.code == 106)
        advance();
      Node next = arithmetic();
      if (!next)
        return nullptr;
      ref = op(cobop_subscript, std::move(ref), std::move(next));
    }
    advance();
    // A second parenthesis after the subscripts can only be a reference modification, as in
    // T(2)(1:3).
    if (token_.code != 104)
      return ref;
    advance();
    Node start = operand();
    if (!start || token_.code != 102)
      return nullptr;
    return range_rest(std::move(ref), std::move(start));
  }

  // After "( start" at the ':': [ length ] ")".
  Node range_rest(Node ref, Node start) {
    // The start must be a lone name or literal: A(I + 1:2) is refused.
    if (start->node_class != 2)
      return nullptr;
    advance();
    Node length;
    // An omitted length stays null, which cob_range takes as no length given.
    if (token_.code != 105) {
      length = operand();
      if (!length)
        return nullptr;
    }
    if (token_.code != 105)
      return nullptr;
    advance();
    // Should the inner op hit the operator limit, the outer one exceeds it too, so no node is
    // built without its range.
    return op(cobop_refmod, std::move(ref), op(cobop_range, std::move(start), std::move(length)));
  }

  // Nesting is limited so that hostile text cannot exhaust the stack.
  class Depth {
  public:
    // The destructor undoes the count on each return path, including the early ones for errors.
    explicit Depth(int &depth) : depth_(depth) { ++depth_; }
    ~Depth() { --depth_; }
    bool ok() const { return depth_ <= 200; }

  private:
    int &depth_;
  };

  CobScanner scanner_;
  CobToken token_;
  int depth_ = 0;
  int operators_ = 0;
};

} // namespace

// Returns 0 with a tree in *result, or 1 with *result null if there was a place for it. The caller
// owns the tree and gives it back through cob_free.
uint16_t cob_build(const char *text, ExprIntRep *result) {
  if (result != nullptr)
    *result = nullptr;
  if (text == nullptr || result == nullptr)
    return 1;
  // The scanner counts the text in 16 signed bits: a longer one is refused.
  if (std::strlen(text) > max_text)
    return 1;
  // Memory running out while the tree is built becomes an ordinary refusal, and the nodes made so
  // far are freed by their unique_ptr owners.
  try {
    const std::string source(text);
    Node tree = Parser(source).text();
    if (!tree)
      return 1;
    auto *rep = new (std::nothrow) DbgExprIntRepData;
    if (rep == nullptr)
      return 1;
    rep->root = std::move(tree);
    *result = rep;
    return 0;
  } catch (const std::bad_alloc &) {
    return 1;
  }
}

void cob_free(ExprIntRep rep) { delete rep; }
