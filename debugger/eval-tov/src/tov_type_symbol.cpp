#include "tov_type_symbol.hpp"

TovTypeSymbol::TovTypeSymbol(Scope_Node *owner, const std::string &name, const DbgTypeId &type)
    : owner_(owner), name_(name) {
  record_.kind = symbol_udt;
  record_.name = name_.c_str();
  record_.type = type;
}

IString TovTypeSymbol::name() const { return IString(name_); }
