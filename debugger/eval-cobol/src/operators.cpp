// The operations of operator nodes: qualification, subscripts, reference
// modification and relation conditions.
#include "cob_eval.hpp"
#include "readers/type_records.hpp"

#include <cstring>

namespace {

// Runs both children; 2 when one is missing, 99 when one left no value.
uint16_t run_children(CobExprNode *node, bool right_needed) {
  // Missing children are reported before either child runs. With right_needed set, cob_ok
  // guarantees that both value lists hold something, which is what lets the callers take front()
  // without testing.
  if (!node->left || (right_needed && !node->right))
    return cob_missing;
  if (const uint16_t status = cob_run(node->left.get()); status != 0)
    return status;
  if (node->left->values.empty())
    return cob_no_memory;
  // An optional right child is still run when it exists, and its refusal counts like the left
  // one's.
  if (node->right) {
    if (const uint16_t status = cob_run(node->right.get()); status != 0)
      return status;
    if (node->right->values.empty())
      return cob_no_memory;
  }
  return cob_ok;
}

// A value as a signed 32-bit integer.
uint16_t as_integer(const CobValue &value, int32_t *out) {
  // The conversion goes into a temporary, so *out is written only on success and the caller's
  // initial value survives a failure.
  CobValue converted;
  const uint16_t status = cob_convert_value(&value, prim_int32, &converted);
  if (status != 0)
    return status;
  std::memcpy(out, converted.bytes.data(), 4);
  return cob_ok;
}

// One search over the members of one qualifier. The two strings are held by reference, so a Finder
// must not outlive the operand and the qualifier value it was made from. All levels of the
// recursion add to the same list.
struct Finder {
  const std::string &name;
  const std::string &qualifier_text;
  CobValues found;

  // Members of GROUP matching the name, depth first, right after each member.
  uint16_t search(DbgTypeId group, const CobValue &base, int depth) {
    // Bounds the recursion through nested groups and arrays. The outermost group is depth 0, so
    // depth 64 is still searched and 65 is refused.
    if (depth > 64)
      return cob_no_memory;
    const void *entry = nullptr;
    if (svc::type_entry(group, &entry) != 0)
      return cob_service_failed;
    // Something without members is no error: the recursion below also steps into arrays whose
    // elements are elementary items, and these add nothing.
    if (entry == nullptr || entry_kind(entry) != entry_group)
      return cob_ok;
    CobMemberLists lists;
    if (const uint16_t status = cob_group_lists(entry, lists); status != 0)
      return status;
    const Type_List_Element *t = lists.types;
    const Value_List_Element *n = lists.names;
    // The two lists run in step, the nth name belonging to the nth type. The walk ends with the
    // shorter one.
    for (; t != nullptr && n != nullptr; t = t->next, n = n->next) {
      const DbgTypeId type = cob_resolved_pair(t->type);
      const void *own = is_primitive(type) ? nullptr : cob_entry(type);
      const uint32_t kind = own == nullptr ? 0 : entry_kind(own);
      // The comparison is exact. Names typed in an expression arrive folded to upper case by the
      // scanner. A member without a name never matches, but its own members are still searched.
      const bool match = n->name != nullptr && name == n->name;
      // An elementary member with another name is a dead end. A group or array with another name
      // goes on, since the wanted name may lie deeper.
      if (!match && kind != entry_array && kind != entry_group)
        continue;
      CobValue member;
      member.kind = cob_memory;
      // Offsets add up on the way down: a group at 1000 with a subgroup at offset 8 that holds an
      // item at offset 4 gives 1012. During validation no offset is added.
      member.address = base.address + (validating() ? 0 : n->value.value);
      member.storage_flag = base.storage_flag;
      // The member inherits the dimensions of the tables around it, so that subscripts can be
      // written after the innermost name.
      std::memcpy(member.dims, base.dims, sizeof member.dims);
      member.dim_count = base.dim_count;
      member.type = type;
      if (kind == entry_array) {
        // Seven dimensions are the limit. The test must come before the store, which would
        // otherwise fill an eighth place.
        if (member.dim_count >= 7)
          return cob_no_memory;
        // The array type goes into dims, outermost first, while the value's own type moves on to
        // the element. cob_subscript later takes the element size from dims, not from the value's
        // type.
        member.dims[member.dim_count++] = type;
        member.type = cob_resolved_pair(static_cast<const Array_Type *>(own)->element_type);
      }
      if (match) {
        if (evaluating())
          member.name = name + " OF " + qualifier_text;
        found.push_back(member);
      }
      // Caps the matches of one qualifier. The test follows the push, so 4096 matches pass and the
      // next one ends the search.
      if (found.size() > 4096)
        return cob_no_memory;
      // The member becomes the base of the next level, which is how address, storage flag and
      // dimensions reach the items inside it.
      if (kind == entry_array || kind == entry_group)
        if (const uint16_t status = search(member.type, member, depth + 1); status != 0)
          return status;
    }
    return cob_ok;
  }
};

// The text of a qualifier as written: a name, or names joined by OF.
std::string qualifier_text(const CobExprNode *node) {
  // The text serves only the refusal messages, so a node of unexpected shape gives a question mark
  // and not an error.
  if (node == nullptr)
    return "?";
  // Class 2 with operand kind 1 is a name leaf, as Parser::plain_name builds it.
  if (node->node_class == 2 && node->operand && node->operand->kind == 1)
    return node->operand->name;
  // For A OF B OF C the qualifier node holds B and C, and the text becomes "B OF C".
  if (node->node_class == 1 && node->operation == cobop_qualify)
    return qualifier_text(node->left.get()) + " OF " + qualifier_text(node->right.get());
  if (node->node_class == 1 && node->operation == cobop_subscript)
    return qualifier_text(node->left.get()) + "(...)";
  return "?";
}

} // namespace

// Looks up the left name inside every value the right child produced and collects all matches on
// this node. One match is a success. Several give cob_ambiguous with the matches left in place,
// and none gives cob_no_name with a refusal text.
uint16_t cob_qualify(CobExprNode *node) {
  if (!node->left || !node->right)
    return cob_missing;
  // The left child is never run, only its spelling is used: on its own the name might be unknown
  // or ambiguous.
  if (node->left->node_class != 2 || !node->left->operand || node->left->operand->kind != 1)
    return cob_wrong_kind;
  const std::string &name = node->left->operand->name;
  if (name.empty())
    return cob_no_memory;
  // An ambiguous qualifier is not final, because its candidates are still in values. If B names
  // two groups and only one of them contains A, then A OF B is unique.
  const uint16_t status = cob_run(node->right.get());
  if (status != 0 && status != cob_ambiguous)
    return status;
  if (status == cob_ambiguous)
    cob_clear_refusal(); // the qualification may narrow it
  if (node->right->values.empty())
    return cob_no_memory;
  CobValues found;
  for (const CobValue &qualifier : node->right->values) {
    // Only storage can have members. Other values are passed over, and if nothing else is left the
    // name is refused below as not found.
    if (qualifier.kind != cob_memory)
      continue;
    DbgTypeId type = cob_resolved_pair(qualifier.type);
    const void *entry = is_primitive(type) ? nullptr : cob_entry(type);
    // A table used as qualifier is searched through its element type. The addresses found are
    // those in its first element until subscripts move them.
    if (entry != nullptr && entry_kind(entry) == entry_array)
      type = cob_resolved_pair(static_cast<const Array_Type *>(entry)->element_type);
    Finder finder{name, qualifier.name, {}};
    if (const uint16_t s = finder.search(type, qualifier, 0); s != 0)
      return s;
    // Splicing moves the matches over without copying and keeps the order of the qualifiers.
    found.splice(found.end(), finder.found);
  }
  if (found.empty()) {
    cob_refuse(cob_no_name,
               name + " is not a member of " + qualifier_text(node->right.get()) + ".");
    return cob_no_name;
  }
  // The count must be taken first, since the splice empties the list.
  const size_t count = found.size();
  // The matches are stored even when there are several: an enclosing OF reads them from here after
  // seeing cob_ambiguous.
  node->values.splice(node->values.begin(), found);
  if (count == 1)
    return cob_ok;
  cob_refuse(cob_ambiguous, name + " OF " + qualifier_text(node->right.get()) +
                                " names more than one item: qualify it further with OF or IN.");
  return cob_ambiguous;
}

// Applies one subscript. Several subscripts are nested nodes, the first one innermost, so T(2, 3)
// comes through here twice, and the subscripted count tells each pass which dimension is its own.
uint16_t cob_subscript(CobExprNode *node) {
  if (const uint16_t status = run_children(node, true); status != 0)
    return status;
  int32_t subscript = 0;
  if (const uint16_t status = as_integer(node->right->values.front(), &subscript); status != 0)
    return status;
  const CobValue table = node->left->values.front();
  // The number of subscripts already applied is also the index of the next dimension. Once it
  // reaches dim_count there is nothing left to subscript.
  const uint16_t d = table.subscripted;
  if (d >= table.dim_count)
    return cob_wrong_kind;
  const void *array = nullptr;
  if (svc::type_entry(table.dims[d], &array) != 0 || array == nullptr ||
      entry_kind(array) != entry_array)
    return cob_no_memory;
  // This is the size of one element of this dimension, including any tables inside it. With rows
  // of 40 bytes and cells of 4, T(2, 3) adds 40 in the first pass and 8 in the second.
  const uint32_t size =
      cob_type_size(cob_resolved_pair(static_cast<const Array_Type *>(array)->element_type));
  // With size 0 all subscripts would lead to the same address.
  if (size == 0)
    return cob_no_memory;
  CobValue &result = cob_new_result(node);
  result.kind = cob_memory;
  result.type = table.type;
  // All dimensions are carried on, not only the open ones, because subscripted indexes the full
  // list.
  std::memcpy(result.dims, table.dims, sizeof result.dims);
  result.dim_count = table.dim_count;
  result.subscripted = static_cast<uint16_t>(d + 1);
  result.storage_flag = table.storage_flag;
  // Subscripts count from 1, so subscript 3 of 10-byte elements adds 20. The product is formed in
  // 64 bits before it is cut to the width of an address. Validation has no address to compute.
  result.address = validating()
                       ? 0
                       : table.address + static_cast<uint32_t>(static_cast<int64_t>(subscript - 1) *
                                                               static_cast<int64_t>(size));
  if (evaluating()) {
    std::string text = table.name;
    // A further subscript joins the same parentheses: "T(2)" with subscript 3 becomes "T(2, 3)".
    if (!text.empty() && text.back() == ')') {
      text.back() = ',';
      text += " " + std::to_string(subscript) + ")";
    } else {
      text += "(" + std::to_string(subscript) + ")";
    }
    result.name = std::move(text);
  }
  return cob_ok;
}

// Packs start and length into one value for cob_refmod: the start as a 32-bit integer in bytes,
// the length in refmod_length. The right child may be missing, and the length then stays 0.
uint16_t cob_range(CobExprNode *node) {
  if (!node->left)
    return cob_missing;
  int32_t start = 0;
  int32_t length = 0;
  // Side 0 is the start and side 1 the length, and both pass the same checks.
  for (int side = 0; side < 2; ++side) {
    CobExprNode *child = side == 0 ? node->left.get() : node->right.get();
    if (child == nullptr)
      continue;
    if (const uint16_t status = cob_run(child); status != 0)
      return status;
    if (child->values.empty())
      return cob_no_memory;
    int32_t &out = side == 0 ? start : length;
    if (const uint16_t status = as_integer(child->values.front(), &out); status != 0)
      return status;
    // Outside validation each given number must lie in 1 to 16777215. As a written length of 0 is
    // refused here, a stored 0 can only mean that no length was given.
    if (!validating() && (out < 1 || out > 0xFFFFFF))
      return cob_missing;
  }
  CobValue &result = cob_new_result(node);
  result.kind = cob_bytes;
  result.type = prim(prim_int32);
  result.bytes.resize(4);
  std::memcpy(result.bytes.data(), &start, 4);
  result.holds_bytes = true;
  result.refmod_length = static_cast<uint32_t>(length);
  // Start 3 with length 5 reads "3:5", and without a length "3:". cob_refmod puts this in
  // parentheses behind the item's name.
  if (evaluating())
    result.name =
        std::to_string(start) + ":" + (node->right ? std::to_string(length) : std::string());
  return cob_ok;
}

// Narrows an item to part of its characters. Type, dimensions and subscript count stay those of
// the item, while address and refmod_length describe the part.
uint16_t cob_refmod(CobExprNode *node) {
  if (!node->left || !node->right)
    return cob_missing;
  // The item is run and checked before the range, so an item that cannot be modified is reported
  // ahead of a bad range.
  if (const uint16_t status = cob_run(node->left.get()); status != 0)
    return status;
  if (node->left->values.empty())
    return cob_no_memory;
  const CobValue item = node->left->values.front();
  if (is_primitive(item.type))
    return cob_wrong_kind;
  const void *entry = nullptr;
  if (svc::type_entry(item.type, &entry) != 0)
    return cob_service_failed;
  if (entry == nullptr)
    return cob_no_memory;
  if (entry_kind(entry) != entry_item)
    return cob_wrong_kind;
  const std::string text = cob_item_text(entry);
  const char *d = cob_skip_attributes(text.c_str());
  // The description must be a 'C' followed by one of the listed letters. The end of the string is
  // tested apart because strchr also finds the terminating zero.
  if (d[0] != 'C' || d[1] == '\0' || std::strchr("acdpxefghqyz", d[1]) == nullptr)
    return cob_wrong_kind;
  if (const uint16_t status = cob_run(node->right.get()); status != 0)
    return status;
  if (node->right->values.empty())
    return cob_no_memory;
  const CobValue &range = node->right->values.front();
  int32_t start = 0;
  if (const uint16_t status = as_integer(range, &start); status != 0)
    return status;
  CobValue &result = cob_new_result(node);
  result.kind = item.kind;
  result.type = item.type;
  result.storage_flag = item.storage_flag;
  std::memcpy(result.dims, item.dims, sizeof result.dims);
  result.dim_count = item.dim_count;
  result.subscripted = item.subscripted;
  result.address = item.address;
  if (!validating()) {
    // For the letters y and z, positions and lengths count units of two bytes: 3:2 starts 4 bytes
    // in and covers 4 bytes.
    const bool dbcs = d[1] == 'y' || d[1] == 'z';
    const uint32_t unit = dbcs ? 2 : 1;
    // The subtraction cannot wrap, since cob_range has refused a start below 1 outside validation.
    const uint32_t first = (static_cast<uint32_t>(start) - 1) * unit;
    uint32_t length = range.refmod_length * unit;
    // Without a length the part runs to the end of the item: start 3 of 10 bytes leaves 8. A start
    // beyond the end gives 1, so the length never becomes 0.
    if (range.refmod_length == 0) {
      const uint32_t total = cob_type_size(item.type);
      length = first < total ? total - first : 1;
    }
    result.refmod_length = length;
    result.address = item.address + first;
  }
  if (evaluating())
    result.name = item.name + "(" + range.name + ")";
  return cob_ok;
}

namespace {

// The default stands for cobop_not_lt, the one relation the parser can produce that has no case of
// its own. compare_values relies on the same convention.
const char *relation_text(uint16_t code) {
  switch (code) {
  case cobop_lt:
    return "<";
  case cobop_gt:
    return ">";
  case cobop_le:
    return "<=";
  case cobop_ge:
    return ">=";
  case cobop_eq:
    return "=";
  case cobop_ne:
    return "NOT =";
  case cobop_not_gt:
    return "NOT >";
  default:
    return "NOT <";
  }
}

// The left operand in the working form of the compare routines.
uint16_t prepare_left(const CobValue &left, CobItemDesc &desc, const unsigned char **data,
                      std::vector<unsigned char> &own) {
  // Registers and literals are converted into own, and *data then points there, so the caller must
  // keep own alive until the comparison is done.
  if (is_primitive(left.type)) {
    if (cob_prepare_value(left, desc, own) != 0)
      return cob_service_failed;
    *data = own.data();
    return cob_ok;
  }
  const void *entry = nullptr;
  if (svc::type_entry(left.type, &entry) != 0)
    return cob_service_failed;
  if (entry == nullptr)
    return cob_no_memory;
  if (entry_kind(entry) == entry_item) {
    // An item is fetched by its address, so a value that is not in storage cannot be read this
    // way.
    if (left.kind != cob_memory)
      return cob_unsupported;
    const std::string text = cob_item_text(entry);
    CobItemForm form;
    if (const uint16_t status = cob_make_item_desc(text.c_str(), left.refmod_length, form);
        status != 0)
      return status;
    desc = form.desc;
    return cob_read_item_for_compare(text.c_str(), left.refmod_length, left.address, data);
  }
  if (entry_kind(entry) == entry_pointer) {
    // A pointer compares as a plain address. The type is changed on a copy, which leaves the
    // child's value as it was.
    CobValue pointer = left;
    pointer.type = prim(prim_address);
    if (cob_prepare_value(pointer, desc, own) != 0)
      return cob_service_failed;
    *data = own.data();
    return cob_ok;
  }
  return cob_unsupported;
}

// The relation CODE between an item (or register) and a literal or register, 1 or 0.
uint16_t compare_values(const CobValue &left, const CobValue &right, uint16_t code,
                        int32_t &answer) {
  answer = 0;
  {
    CobItemDesc left_desc{};
    CobItemDesc right_desc{};
    const unsigned char *left_data = nullptr;
    std::vector<unsigned char> left_own;
    std::vector<unsigned char> right_own;
    if (const uint16_t status = prepare_left(left, left_desc, &left_data, left_own); status != 0)
      return status;
    if (cob_prepare_value(right, right_desc, right_own) != 0)
      return cob_service_failed;
    const unsigned char *right_data = right_own.data();
    int32_t result = 0;
    uint16_t rc = 0;
    // The right operand goes first, so the routine called is the mirror image of the relation:
    // left < right is asked as right > left, through QTRGCGT. result is cleared for every call, so
    // a second call does not inherit the first answer.
    auto call = [&](CobCompareFn *fn) {
      result = 0;
      rc = fn(&right_desc, right_data, &left_desc, left_data, &result);
    };
    switch (code) {
    case cobop_lt:
      call(QTRGCGT);
      answer = result;
      break;
    case cobop_gt:
      call(QTRGCLT);
      answer = result;
      break;
    // Less or equal takes two questions. The second is asked only when the first succeeded with a
    // no, so an error code from the first is not overwritten.
    case cobop_le:
      call(QTRGCGT);
      if (rc == 0 && result == 0)
        call(QTRGCEQ);
      answer = result;
      break;
    case cobop_ge:
      call(QTRGCLT);
      if (rc == 0 && result == 0)
        call(QTRGCEQ);
      answer = result;
      break;
    case cobop_eq:
      call(QTRGCEQ);
      answer = result;
      break;
    // The negated relations turn the answer of the positive one around.
    case cobop_ne:
      call(QTRGCEQ);
      answer = result == 0 ? 1 : 0;
      break;
    case cobop_not_gt:
      call(QTRGCLT);
      answer = result == 0 ? 1 : 0;
      break;
    default:
      call(QTRGCGT);
      answer = result == 0 ? 1 : 0;
      break;
    }
    // This test has to precede any use of the answer: after a failed call a negated relation has
    // already set it to 1.
    if (rc != 0)
      return cob_unsupported;
    answer = answer != 0 ? 1 : 0;
  }
  return cob_ok;
}

// The literal a condition's value list holds as written, as the scanner would take it.
uint16_t literal_of(const std::string &text, CobValue &value) {
  CobOperand operand;
  operand.kind = 2;
  if (!text.empty() && (text.front() == '\'' || text.front() == '"')) {
    const char quote = text.front();
    for (size_t i = 1; i < text.size(); ++i) {
      // A doubled quote stands for one: the loop skips the first and appends the second, so
      // 'IT''S' gives IT'S. A single quote ends the literal.
      if (text[i] == quote) {
        if (i + 1 < text.size() && text[i + 1] == quote)
          ++i;
        else
          break;
      }
      operand.text += text[i];
    }
    operand.literal_type = lit_text;
    operand.integer = static_cast<int32_t>(operand.text.size());
  } else if (text.find_first_of(".eE") != std::string::npos) {
    // A point or an exponent letter makes the number a decimal literal, so 1E3 is one even without
    // a point.
    operand.literal_type = lit_decimal;
    operand.text = text;
    operand.real = std::strtod(text.c_str(), nullptr);
  } else {
    operand.literal_type = lit_integer;
    operand.text = text;
  }
  // The node only serves to receive the result, and the value is moved out before the node goes
  // away.
  CobExprNode node;
  if (const uint16_t status = cob_literal_value(&node, operand); status != 0)
    return status;
  if (node.values.empty())
    return cob_no_memory;
  value = std::move(node.values.front());
  return cob_ok;
}

} // namespace

bool cob_is_condition(DbgTypeId type) {
  const void *entry = is_primitive(type) ? nullptr : cob_entry(type);
  return entry != nullptr && entry_kind(entry) == entry_item &&
         cob_desc_attributes(cob_item_text(entry).c_str()).condition;
}

// Tests the value against the condition's list and stops at the first entry that holds. On an
// error truth stays false, so the status must be looked at first.
uint16_t cob_condition_truth(const CobValue &value, bool &truth) {
  truth = false;
  const void *entry = is_primitive(value.type) ? nullptr : cob_entry(value.type);
  if (entry == nullptr || entry_kind(entry) != entry_item)
    return cob_wrong_kind;
  const CobAttributes a = cob_desc_attributes(cob_item_text(entry).c_str());
  if (!a.condition)
    return cob_wrong_kind;
  // An entry with an empty high is a single value, otherwise a range with both ends included. With
  // the entries 1 and 5 through 9, the value 7 fails the first and holds for the second, as 7 >= 5
  // and 7 <= 9.
  for (const auto &[low, high] : a.values) {
    CobValue first, last;
    if (const uint16_t status = literal_of(low, first); status != 0)
      return status;
    int32_t holds = 0;
    if (high.empty()) {
      if (const uint16_t status = compare_values(value, first, cobop_eq, holds); status != 0)
        return status;
    } else {
      if (const uint16_t status = literal_of(high, last); status != 0)
        return status;
      int32_t above = 0, below = 0;
      if (const uint16_t status = compare_values(value, first, cobop_ge, above); status != 0)
        return status;
      if (const uint16_t status = compare_values(value, last, cobop_le, below); status != 0)
        return status;
      holds = above != 0 && below != 0;
    }
    if (holds != 0) {
      truth = true;
      return cob_ok;
    }
  }
  // No entry holding is a regular outcome: cob_ok with truth false.
  return cob_ok;
}

uint16_t cob_compare(CobExprNode *node, uint16_t code) {
  if (const uint16_t status = run_children(node, true); status != 0)
    return status;
  const CobValue &left = node->left->values.front();
  const CobValue &right = node->right->values.front();
  // The right side must be a register or a value held in bytes, such as a literal. An item in
  // storage is accepted on the left only.
  if (right.kind != cob_register && right.kind != cob_bytes)
    return cob_unsupported;
  int32_t answer = 0;
  // Validation checks only whether the two types can be compared. The result then has its truth
  // type but no bytes.
  if (validating()) {
    if (const uint16_t status = cob_check_compare(left.type, right.type); status != 0)
      return status;
  } else if (const uint16_t status = compare_values(left, right, code, answer); status != 0) {
    return status;
  }
  const std::string text =
      evaluating() ? left.name + relation_text(code) + right.name : std::string();
  CobValue &result = cob_new_result(node);
  result.kind = cob_bytes;
  result.type = prim(prim_truth);
  if (!validating()) {
    result.bytes.resize(4);
    std::memcpy(result.bytes.data(), &answer, 4);
    result.holds_bytes = true;
  }
  result.name = text;
  return cob_ok;
}
