// A symbol source driven by a small text fixture, one entry a line:
//   var p P3Foo                 a variable and its encoded type
//   class Foo size 8            a class; the lines below it describe it
//   class Fwd incomplete        a class the debug information declares but does not define
//   member a i @0 [static]      a member of the last class, at its offset
//   member f i @2 width 3 bit 5 a bit field: WIDTH bits from bit BIT of the byte at its offset;
//                               its value is unsigned when its type is
//   base B @4 [virtual]         a direct base of the last class
//   enum E5Color size 1 signed  an enumeration; "fixed" after the sign: the records name its
//                               underlying type, of that size and sign
//   func fn Fi_i                a function (parameter codes, '_', the return type's code);
//                               the debug information types no functions, so declareFunctions
//                               declares these at file scope as source declarations do
// Type symbols carry their encoded names as their types ("3Foo", "E7E5Color").
// File-level variables are found from the global node; a class's members from its own node.
#pragma once

#include "fe/fe_function_decl.h"
#include "fe/fe_ident.h"
#include "fe/fe_scope.h"
#include "fe/fe_symbol_source.h"
#include "fe/fe_type.h"

#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace orx::fe::testing {

// A fixture line that cannot be read: its number and what is wrong with it.
struct FixtureError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class FixtureSymbols {
public:
  struct Sym {
    std::string name;
    std::string type;
    uint32_t offset = 0;
    bool isStatic = false;
    int kind = kFeSymOther;
    std::string key; // the class's or enumeration's own node
    int32_t bitWidth = -1;
    uint32_t bitOffset = 0;
  };
  struct Base {
    std::string name;
    uint32_t offset = 0;
    bool isVirtual = false;
  };
  struct Node {
    std::vector<std::unique_ptr<Sym>> vars;
    std::vector<std::unique_ptr<Sym>> types;
    std::vector<Base> bases;
    uint32_t size = 0;
    bool isSigned = false;
    bool fixedUnderlying = false; // an enumeration's records name its underlying type
    bool incomplete = false;
  };

  explicit FixtureSymbols(const std::string &text) {
    Node *current = &global_;
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    // The decimal number of TEXT after PREFIX, which the line's entry needs as WHAT.
    const auto number = [&lineNo](const std::string &text, const char *prefix, const char *what) {
      const size_t skip = std::char_traits<char>::length(prefix);
      uint64_t v = 0;
      bool ok =
          text.size() > skip && text.compare(0, skip, prefix) == 0 && text.size() <= skip + 10;
      for (size_t i = skip; ok && i < text.size(); ++i) {
        ok = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
        v = v * 10 + static_cast<uint64_t>(text[i] - '0');
      }
      if (!ok || v > 0xFFFFFFFFu)
        throw FixtureError("line " + std::to_string(lineNo) + ": " + what + " must be " + prefix +
                           "N, a number below 2^32, not \"" + text + "\"");
      return static_cast<uint32_t>(v);
    };
    while (std::getline(in, line)) {
      ++lineNo;
      std::istringstream words(line);
      std::string what, name, a, b, c, d, e, f;
      words >> what >> name >> a >> b >> c >> d >> e >> f;
      if (what == "var") {
        global_.vars.push_back(std::make_unique<Sym>(Sym{name, a, 0, false, kFeSymOther, {}}));
      } else if (what == "class" || what == "enum") {
        // "Outer::Inner" is a class of Outer's.
        const size_t cut = name.rfind("::");
        const std::string simple = cut == std::string::npos ? name : name.substr(cut + 2);
        Node &owner = cut == std::string::npos ? global_ : nodes_[name.substr(0, cut)];
        // An instance name ("3BoxXTi_") is its own code.
        const bool instance =
            !simple.empty() && std::isdigit(static_cast<unsigned char>(simple[0]));
        std::string encoded =
            instance ? simple
                     : (what == "enum" ? "E" : "") + std::to_string(simple.size()) + simple;
        if (cut != std::string::npos) {
          const std::string outer = name.substr(0, cut);
          encoded = "Q2_" + std::to_string(outer.size()) + outer + encoded;
        }
        owner.types.push_back(std::make_unique<Sym>(
            Sym{simple, encoded, 0, false, what == "enum" ? kFeSymEnum : kFeSymClass, name}));
        current = &nodes_[name];
        current->incomplete = a == "incomplete";
        current->size = current->incomplete ? 0 : number(b, "", "the size");
        current->isSigned = c == "signed";
        current->fixedUnderlying = d == "fixed";
      } else if (what == "member") {
        current->vars.push_back(std::make_unique<Sym>(
            Sym{name, a, number(b, "@", "the member's offset"), c == "static", kFeSymOther, {}}));
        if (c == "width" && e == "bit") {
          current->vars.back()->bitWidth = static_cast<int32_t>(number(d, "", "the width"));
          current->vars.back()->bitOffset = number(f, "", "the bit");
        }
      } else if (what == "func") {
        functions_.push_back(Sym{name, a, 0, false, kFeSymOther, {}});
      } else if (what == "base") {
        current->bases.push_back(Base{name, number(a, "@", "the base's offset"), b == "virtual"});
      }
    }
    previous_ = feSymbolServices();
    previousGlobal_ = feGlobalSymbolSource();
    FeSymbolServices &s = feSymbolServices();
    s.findVar = [this](const char *spelling, FeSymbolNode *node) {
      ++findVarCalls[spelling];
      return find(nodeOf(node)->vars, spelling);
    };
    s.findType = [this](const char *spelling, FeSymbolNode *node) {
      ++findTypeCalls[spelling];
      return find(nodeOf(node)->types, spelling);
    };
    s.name = [](FeSymbol *sym) { return symOf(sym)->name.c_str(); };
    s.type = [](FeSymbol *sym) { return symOf(sym)->type.c_str(); };
    s.memberLocation = [](FeSymbol *sym, FeSymbolNode *) {
      const Sym *x = symOf(sym);
      FeMemberLocation where{0, x->offset, x->isStatic ? 1u : 0u};
      where.bitWidth = x->bitWidth;
      where.bitOffset = x->bitOffset;
      where.bitUnsigned = x->bitWidth >= 0 && x->type.rfind('U', 0) == 0;
      return where;
    };
    s.typeKind = [](FeSymbol *sym) { return symOf(sym)->kind; };
    s.memberList = [](FeSymbolNode *node) {
      std::vector<FeSymbol *> out;
      for (const auto &v : nodeOf(node)->vars)
        out.push_back(reinterpret_cast<FeSymbol *>(v.get()));
      return out;
    };
    s.classScope = [this](FeSymbol *sym) {
      auto it = nodes_.find(symOf(sym)->key);
      return it == nodes_.end() ? nullptr : reinterpret_cast<FeSymbolNode *>(&it->second);
    };
    s.classInfo = [this](FeSymbol *sym) {
      FeClassSummary summary;
      auto it = nodes_.find(symOf(sym)->key);
      if (it == nodes_.end())
        return summary;
      summary.size = it->second.size;
      summary.flags = 1; // struct
      summary.incomplete = it->second.incomplete;
      for (const Base &b : it->second.bases)
        summary.bases.push_back(
            FeBaseSummary{find(global_.types, b.name.c_str()), b.offset, b.isVirtual ? 1u : 0u});
      return summary;
    };
    s.enumInfo = [this](FeSymbol *sym) {
      FeEnumSummary summary;
      auto it = nodes_.find(symOf(sym)->key);
      if (it != nodes_.end()) {
        summary.sizeCode = static_cast<int16_t>(it->second.size);
        summary.flags =
            2 | (it->second.isSigned ? 1u : 0u) | (it->second.fixedUnderlying ? 4u : 0u);
      }
      return summary;
    };
    feGlobalSymbolSource() = global();
  }
  ~FixtureSymbols() {
    feSymbolServices() = previous_;
    feGlobalSymbolSource() = previousGlobal_;
  }
  FixtureSymbols(const FixtureSymbols &) = delete;
  FixtureSymbols &operator=(const FixtureSymbols &) = delete;

  FeSymbolNode *global() { return reinterpret_cast<FeSymbolNode *>(&global_); }
  FeSymbolNode *classNode(const std::string &name) {
    return reinterpret_cast<FeSymbolNode *>(&nodes_.at(name));
  }
  const Node &classInfo(const std::string &name) const { return nodes_.at(name); }

  // Declares the fixture's functions at file scope; false (nothing more declared) at the first
  // function whose type does not decode. The file level's teardown releases them.
  bool declareFunctions() {
    for (const Sym &f : functions_) {
      FeFunctionType *type = functionType(f.type);
      if (!type)
        return false;
      auto *decl = new FeFunctionDecl(identLookup(f.name.c_str(), -1, true), nullptr);
      decl->type = type;
      feEnterDecl(decl, nullptr, false, 0); // the binding owns it
    }
    return true;
  }

  std::map<std::string, int> findVarCalls;
  std::map<std::string, int> findTypeCalls;

private:
  // "F" parameter codes ("v" for none, "e" last for an ellipsis), "_", the return type's code.
  static FeFunctionType *functionType(const std::string &encoded) {
    const char *at = encoded.c_str();
    if (*at++ != 'F')
      return nullptr;
    std::vector<FeType *> params;
    bool varargs = false;
    if (at[0] == 'v' && at[1] == '_')
      ++at;
    while (*at && *at != '_') {
      if (*at == 'e') {
        varargs = true;
        ++at;
        continue;
      }
      FeType *t = feDecodeType(at, nullptr, false, 0);
      if (!t)
        return nullptr;
      params.push_back(t);
    }
    if (*at++ != '_')
      return nullptr;
    FeType *result = feDecodeType(at, nullptr, false, 0);
    if (!result || *at)
      return nullptr;
    FeFunctionType *f = feNewFunctionType(result);
    for (FeType *t : params)
      f->params.push_back(FeParamEntry{t, nullptr, nullptr});
    f->varargs = varargs;
    return f;
  }
  static Node *nodeOf(FeSymbolNode *n) { return reinterpret_cast<Node *>(n); }
  static Sym *symOf(FeSymbol *s) { return reinterpret_cast<Sym *>(s); }
  static FeSymbol *find(const std::vector<std::unique_ptr<Sym>> &list, const char *spelling) {
    for (const auto &s : list)
      if (s->name == spelling)
        return reinterpret_cast<FeSymbol *>(s.get());
    return nullptr;
  }

  Node global_;
  std::vector<Sym> functions_;
  std::map<std::string, Node> nodes_;
  FeSymbolServices previous_;
  FeSymbolNode *previousGlobal_ = nullptr;
};

} // namespace orx::fe::testing
