// Type codes of the type-code library as type nodes, and the classes of the
// scopes the mapped classes are declared in.
#include "tov_node_builder.hpp"
#include "tov_repository.hpp"
#include "tov_type_mapper.hpp"
#include "tov_type_symbol.hpp"
#include "tov_types.hpp"

#include "eval/tov_evaluator.hpp"

#include <algorithm>
#include <optional>
#include <string>

namespace {

using tov::is_null;
using tov::primitive;

// Rounds up to the next multiple: offset 5 with alignment 4 gives 8 / 4 * 4 = 8, and offset 8
// stays 8. Alignments 0 and 1 leave the offset alone, which also keeps 0 from being a divisor.
uint32_t align_up(uint32_t offset, uint32_t alignment) {
  return alignment < 2 ? offset : (offset + alignment - 1) / alignment * alignment;
}

std::string qualify(const std::string &scope, const std::string &name) {
  return scope.empty() ? name : scope + "::" + name;
}

// Type codes nested deeper than this are taken as a loop.
constexpr int deepest_type_code = 64;
thread_local int type_code_depth = 0;

// Counts one level for as long as it lives, so each return path of mapTypeCode lowers the depth
// again.
struct Depth {
  Depth() { ++type_code_depth; }
  ~Depth() { --type_code_depth; }
};

// Enumerators for the _type member of an Any: the name, then the value as text, which is converted
// when the enumeration is built.
const char *const type_kind_names[][2] = {
    {"Null     ", "1"},  {"Void     ", "2"},   {"Short    ", "3"},   {"Long     ", "4"},
    {"Ushort   ", "5"},  {"Ulong    ", "6"},   {"Float    ", "7"},   {"Double   ", "8"},
    {"Boolean  ", "9"},  {"Char     ", "10"},  {"Octet    ", "11"},  {"Any      ", "12"},
    {"Typecode ", "13"}, {"Principal", "14"},  {"Objref   ", "15"},  {"Struct   ", "16"},
    {"Union    ", "17"}, {"Enum     ", "18"},  {"String   ", "19"},  {"Sequence ", "20"},
    {"Array    ", "21"}, {"Pointer  ", "101"}, {"Self     ", "102"}, {"Foreign  ", "103"}};

} // namespace

// Maps one type code to a node in out and returns the offset just behind a value placed at the
// given offset. Nothing is aligned here, so callers align first: size 4 at offset 8 returns 12.
// The scope is the qualified name of the enclosing type. A builder is passed on to build_named
// only for types that may be listed in an enclosing class.
uint32_t TovTypeMapper::mapTypeCode(TypeCode tc, const std::string &scope, uint32_t offset,
                                    TovNodeBuilder *builder, DbgTypeId &out) {
  TovEnvironment *env = tov::environment();
  out = DbgTypeId();
  if (tc == nullptr)
    return offset;
  uint32_t size = tcSize(tc, env);
  uint32_t kind = tcKind(tc, env);
  uint32_t end = offset + size;
  Depth depth;
  // The size still counts, so members that follow keep their offsets; only the type stays null.
  if (type_code_depth > deepest_type_code)
    return end;
  TovNodeBuilder nodes(table_);
  static const uint32_t plain[] = {122, 151, 129, 130, 133, 134, 136, 137, 128, 128, 132};
  if (kind >= 1 && kind <= 11) {
    // Kinds start at 1 and the table at 0: kind 3 takes plain[2], which is 129.
    out = primitive(plain[kind - 1]);
    return end;
  }
  switch (kind) {
  case 13:
    out = primitive(134);
    return end;
  case 14:
  case 102:
    return end;
  case 15: {
    std::string name = tov::text_parameter(tc, 0);
    // A leading "::" is dropped because qualified names are entered without it.
    if (name.rfind("::", 0) == 0)
      name.erase(0, 2);
    std::optional<DbgTypeId> cached = names_.lookup(name);
    // A class not mapped yet is not mapped from here; the pointer gets the empty null class
    // instead.
    out = nodes.pointer(cached ? *cached : null_class_);
    return end;
  }
  case 19:
    out = nodes.pointer(primitive(128));
    return end;
  case 21: {
    DbgTypeId element;
    mapTypeCode(tov::type_parameter(tc, 0), scope, offset, nullptr, element);
    // The array node takes the size of the whole array in bytes, not the number of elements.
    out = nodes.array(size, element, {});
    return end;
  }
  case 101: {
    TypeCode pointee = tov::type_parameter(tc, 0);
    // A pointer to the type being built has no node to point at yet. It is made with a null target
    // and left pending under the scope, which is that type's qualified name.
    if (tcKind(pointee, env) == 102) {
      Pointer_Type *pointer = nullptr;
      out = nodes.pointer(DbgTypeId(), &pointer);
      if (pointer != nullptr)
        names_.add_pending(pointer, scope);
      return end;
    }
    DbgTypeId target;
    mapTypeCode(pointee, scope, offset, nullptr, target);
    out = nodes.pointer(target);
    return end;
  }
  case 103:
    out = nodes.array(size, primitive(128), tov::text_parameter(tc, 1));
    return end;
  case 12:
  case 16:
  case 17:
  case 18:
  case 20:
    break;
  default:
    out = primitive(134);
    return end;
  }

  // Named types: built once per qualified name.
  std::string short_name = kind == 12   ? std::string("Any")
                           : kind == 20 ? tov::type_code_name(tc, scope, {})
                                        : tov::text_parameter(tc, 0);
  std::string qualified = qualify(scope, short_name);
  // A hit returns before build_named, so a type already known is not built or listed again.
  if (std::optional<DbgTypeId> cached = names_.lookup(qualified)) {
    out = *cached;
    return end;
  }
  if (kind == 18) {
    TovNodeBuilder enumerators(table_);
    uint32_t count = tcParmCount(tc, env);
    // Parameter 0 is the name and the rest are enumerators valued from 1: a count of 4 gives the
    // values 1 to 3 and a highest value of 3.
    for (uint32_t i = 1; i < count; ++i)
      enumerators.add_member(tov::text_parameter(tc, i), DbgTypeId(), i);
    DbgTypeId list = enumerators.list(2);
    out = nodes.enumeration(short_name, list, 1, count == 0 ? 0 : count - 1);
    names_.enter_back(qualified, out);
    return end;
  }
  TovNodeBuilder members(table_);
  uint32_t running = 0;
  // The members are mapped in the scope of the type being built.
  auto add = [&](const std::string &name, TypeCode member_tc, uint32_t at) {
    DbgTypeId member;
    // The null builder keeps a nested type from being listed as a member of the enclosing class.
    uint32_t next = mapTypeCode(member_tc, qualified, at, nullptr, member);
    members.add_member(name, member, at);
    return next;
  };
  if (kind == 16) {
    uint32_t count = tcParmCount(tc, env);
    // After the name come pairs of member name and type: a count of 5 gives two members, from
    // parameters 1 and 2, then 3 and 4. The test of count keeps the unsigned subtraction from
    // wrapping at 0.
    for (uint32_t i = 0; count >= 1 && i < (count - 1) / 2; ++i) {
      TypeCode member = tov::type_parameter(tc, 2 * i + 2);
      running = add(tov::text_parameter(tc, 2 * i + 1), member,
                    align_up(running, tcAlignment(member, env)));
    }
  } else if (kind == 17) {
    uint32_t count = tcParmCount(tc, env);
    TypeCode discriminator = tov::type_parameter(tc, 1);
    running = add("_d", discriminator, 0);
    uint32_t arm_alignment = 1;
    // Arms are triples after the name and discriminator, with the arm's name second and its type
    // third: a count of 8 gives two arms, with names at 3 and 6 and types at 4 and 7. The
    // strictest alignment must be known before any arm is placed.
    for (uint32_t i = 0; count >= 2 && i < (count - 2) / 3; ++i)
      arm_alignment = std::max(arm_alignment, tcAlignment(tov::type_parameter(tc, 3 * i + 4), env));
    uint32_t arms = align_up(running, arm_alignment);
    // All arms share one offset, so the end that add returns is not used.
    for (uint32_t i = 0; count >= 2 && i < (count - 2) / 3; ++i)
      add(tov::text_parameter(tc, 3 * i + 3), tov::type_parameter(tc, 3 * i + 4), arms);
  } else if (kind == 20) {
    running = add("_maximum", TC__long, 0);
    running = add("_length", TC__long, running);
    TypeCode element = tcCopy(tov::type_parameter(tc, 0), env);
    // The library has no code for the buffer's pointer type, so a temporary one is made, mapped
    // and freed.
    TypeCode pointer = tcNew(101, element);
    tcFree(element, env);
    add("_buffer", pointer, align_up(running, tcAlignment(pointer, env)));
    tcFree(pointer, env);
  } else { // Any
    // Built on first use and shared by later Any types of this mapper.
    if (is_null(type_enumeration_)) {
      TovNodeBuilder enumerators(table_);
      for (const auto &entry : type_kind_names)
        enumerators.add_member(entry[0], DbgTypeId(), uint32_t(std::stoul(entry[1])));
      type_enumeration_ = nodes.enumeration("_type", enumerators.list(2), 1, 103);
    }
    members.add_member("_type", type_enumeration_, 0);
    TypeCode pointer = tcNew(101, TC__char);
    add("_value", pointer, align_up(tcSize(TC__TypeCode, env), tcAlignment(pointer, env)));
    tcFree(pointer, env);
  }
  // The size is the one the type code reports, so padding at the end is included, which running
  // would miss.
  out = build_named(qualified, short_name, size, members, scope, builder);
  // Pending pointers to this type can be completed only now that build_named has made its node.
  names_.resolve_pending();
  return end;
}

// Lists a type in the class standing for its scope and returns that class, or null when the name
// leads to something else. Missing scopes are made outwards: for scope A::B, a class B holding the
// new member is made, then its definition is registered in A, and A's in the root.
DbgTypeId TovTypeMapper::registerInScope(const std::string *scope, const std::string &name,
                                         const DbgTypeId &reference) {
  static const std::string root = "_tovir_";
  const std::string &text = scope == nullptr || scope->empty() ? root : *scope;
  TovNodeBuilder nodes(table_);
  if (std::optional<DbgTypeId> cached = names_.lookup(text)) {
    DbgTypeId class_type;
    // The cached name may stand for a class definition, so it is followed to the class itself.
    auto *node = static_cast<Class_Type *>(tov::follow_to_class(*cached, class_type));
    if (node == nullptr || node->kind != type_class_type)
      return DbgTypeId();
    // The new member goes first; the count stays that of the members listed.
    if (auto *list = tov::node_as<List_Type>(node->item_list, type_list); list && list->form == 3) {
      auto *element = static_cast<Type_List_Element *>(tov_allocate(sizeof(Type_List_Element)));
      if (element != nullptr) {
        element->type = reference;
        // The old first element is linked behind the new one before the head changes, so no member
        // is lost.
        element->next = static_cast<Type_List_Element *>(list->first);
        list->first = element;
        ++node->item_count;
      }
    }
    return class_type;
  }
  std::string outer, last;
  tov::split_name(text, outer, last);
  TovNodeBuilder members(table_);
  members.add_member(name, reference, 0);
  DbgTypeId list = members.list(3);
  DbgTypeId class_type = nodes.class_node(last, 0, 1, list, tov::flag_built_pair | tov::flag_built);
  // An address comparison: text refers to root itself only when no scope was given. The root has
  // no enclosing class, so the recursion ends here.
  if (&text == &root) {
    names_.enter_front(root, class_type);
    if (scope_ != nullptr)
      scope_->keep_symbol(std::make_unique<TovTypeSymbol>(scope_->identity(), root, class_type));
    return class_type;
  }
  return define_in_scope(class_type, text, outer, last);
}

DbgTypeId TovTypeMapper::define_in_scope(const DbgTypeId &class_type, const std::string &name,
                                         const std::string &outer, const std::string &last) {
  Nested_Type *definition = nullptr;
  DbgTypeId classdef = TovNodeBuilder(table_).class_def(class_type, &definition);
  names_.enter_front(name, classdef);
  // Each step drops the last part of the name, so the chain reaches the root. The name is entered
  // above first, so the scope can be found while its outer scopes are made.
  DbgTypeId containing = registerInScope(outer.empty() ? nullptr : &outer, last, classdef);
  // Filled in last, since the containing class lists the definition and so needs its index first.
  if (definition != nullptr)
    definition->enclosing_type = containing;
  return classdef;
}
