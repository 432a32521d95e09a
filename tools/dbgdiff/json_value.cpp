/*
 * Reads one JSON value by recursive descent, with a single position that all the parser's methods
 * move forward. It reports no errors: commas and colons may be absent, and text that ends early
 * gives what was read so far. Lookups of absent members give a shared null value, so they can be
 * chained without checks.
 */
#include "json_value.hpp"

#include <cctype>
#include <charconv>

namespace dbgdiff {

namespace {

class Parser {
public:
  explicit Parser(std::string_view text) : text_(text) {}

  Json value() {
    skip();
    Json out;
    if (at_ >= text_.size())
      return out;
    const char c = text_[at_];
    if (c == '{') {
      out.kind = Json::Kind::object;
      ++at_;
      // A name that comes twice keeps its last value.
      for (skip(); at_ < text_.size() && text_[at_] != '}';) {
        std::string name = string();
        skip();
        if (at_ < text_.size() && text_[at_] == ':')
          ++at_;
        out.members[name] = value();
        separator();
      }
      // May step past the end when the brace is missing, which is why positions are compared with
      // < or >= and not for equality.
      ++at_;
    } else if (c == '[') {
      out.kind = Json::Kind::list;
      ++at_;
      for (skip(); at_ < text_.size() && text_[at_] != ']';) {
        out.items.push_back(value());
        separator();
      }
      ++at_;
    } else if (c == '"') {
      out.kind = Json::Kind::text;
      out.text = string();
    } else if (c == 't' || c == 'f') {
      out.kind = Json::Kind::boolean;
      out.flag = c == 't';
      // Only the first letter is looked at; the lengths of "true" and "false" are then skipped.
      at_ += out.flag ? 4 : 5;
    } else if (c == 'n') {
      at_ += 4;
    } else {
      // Integers only; an unsigned one past the signed range keeps its bits.
      out.kind = Json::Kind::number;
      const char *first = text_.data() + at_, *last = text_.data() + text_.size();
      auto [end, error] = std::from_chars(first, last, out.number);
      // 18446744073709551615 does not fit int64_t, is read again as unsigned and is stored as -1.
      if (error == std::errc::result_out_of_range && c != '-') {
        uint64_t bits = 0;
        const std::from_chars_result again = std::from_chars(first, last, bits);
        end = again.ptr;
        error = again.ec;
        out.number = int64_t(bits);
      }
      // What is no number moves to the end of the text; staying in place would keep the loops
      // above running forever.
      at_ = error == std::errc() ? size_t(end - text_.data()) : text_.size();
    }
    return out;
  }

private:
  void skip() {
    while (at_ < text_.size() && std::isspace(static_cast<unsigned char>(text_[at_])))
      ++at_;
  }
  void separator() {
    skip();
    if (at_ < text_.size() && text_[at_] == ',')
      ++at_;
    skip();
  }
  // Without an opening quote it gives an empty string and consumes only white space.
  std::string string() {
    skip();
    std::string out;
    if (at_ >= text_.size() || text_[at_] != '"')
      return out;
    for (++at_; at_ < text_.size() && text_[at_] != '"'; ++at_) {
      if (text_[at_] != '\\') {
        out += text_[at_];
        continue;
      }
      if (++at_ >= text_.size())
        break;
      switch (text_[at_]) {
      case 'n':
        out += '\n';
        break;
      case 't':
        out += '\t';
        break;
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'u': {
        unsigned code = 0;
        std::from_chars(text_.data() + at_ + 1, text_.data() + std::min(at_ + 5, text_.size()),
                        code, 16);
        at_ += 4;
        // Python writes what is not ASCII as \u escapes; bytes above 0x7F are
        // kept as one byte each, as they came.
        out += code < 0x100 ? char(code) : '?';
        break;
      }
      default:
        out += text_[at_];
      }
    }
    ++at_;
    return out;
  }

  std::string_view text_;
  size_t at_ = 0;
};

} // namespace

// Never inserts, unlike the map's own operator.
const Json &Json::operator[](const std::string &name) const {
  static const Json none;
  auto found = members.find(name);
  return found != members.end() ? found->second : none;
}

// Whatever follows the first value is ignored.
Json parse_json(std::string_view text) { return Parser(text).value(); }

} // namespace dbgdiff
