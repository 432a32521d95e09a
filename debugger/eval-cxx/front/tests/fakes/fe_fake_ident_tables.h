// Test tables: identifiers and texts interned in memory, installed while alive.
#pragma once

#include "fe/fe_ident.h"

#include <map>
#include <memory>
#include <string>

namespace orx::fe::testing {

class FakeIdentTables : public FeIdentTables {
public:
  FakeIdentTables() : previous_(feSetIdentTables(this)) {}
  ~FakeIdentTables() override { feSetIdentTables(previous_); }
  FakeIdentTables(const FakeIdentTables &) = delete;
  FakeIdentTables &operator=(const FakeIdentTables &) = delete;

  FeIdent *lookup(std::string_view text, bool create) override {
    auto it = idents_.find(std::string(text));
    if (it != idents_.end())
      return &it->second->ident;
    if (!create)
      return nullptr;
    auto e = std::make_unique<IdentEntry>();
    e->text.assign(text);
    e->ident.text = e->text.c_str();
    e->ident.length = static_cast<uint32_t>(text.size());
    FeIdent *out = &e->ident;
    idents_.emplace(e->text, std::move(e));
    return out;
  }

  const FeTextEntry *lookupText(std::string_view text, bool create) override {
    ++textLookups;
    auto it = texts_.find(std::string(text));
    if (it != texts_.end())
      return &it->second->entry;
    if (!create)
      return nullptr;
    auto e = std::make_unique<TextEntry>();
    e->text.assign(text);
    e->text.append(4, '\0'); // room for a wide terminator
    e->entry.text = e->text.data();
    e->entry.length = static_cast<uint32_t>(text.size());
    const FeTextEntry *out = &e->entry;
    texts_.emplace(std::string(text), std::move(e));
    return out;
  }

  // Operators are named "operator" followed by the kind number.
  FeIdent *operatorIdent(int kind) override {
    return lookup("operator" + std::to_string(kind), true);
  }

  size_t identCount() const { return idents_.size(); }
  size_t textLookups = 0;

private:
  struct IdentEntry {
    std::string text;
    FeIdent ident;
  };
  struct TextEntry {
    std::string text;
    FeTextEntry entry;
  };
  std::map<std::string, std::unique_ptr<IdentEntry>> idents_;
  std::map<std::string, std::unique_ptr<TextEntry>> texts_;
  FeIdentTables *previous_;
};

} // namespace orx::fe::testing
