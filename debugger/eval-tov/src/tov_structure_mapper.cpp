// The structure mapper: TOV classes as STRUCTURE trees, for C scopes.
#include "tov_node_builder.hpp"
#include "tov_repository.hpp"
#include "tov_type_mapper.hpp"
#include "tov_types.hpp"

#include "eval/tov_evaluator.hpp"

namespace {

constexpr uint32_t built_structure = tov::flag_built_pair | tov::flag_tov_class;

// Maps from the repository only. Members gathered by the shared base are turned into one STRUCTURE
// node, with types and names in two parallel lists.
class TovStructureMapper final : public TovTypeMapper {
public:
  TovStructureMapper(TovEvaluatorObject &owner, TovTypeScope *scope)
      : TovTypeMapper(owner, scope, structure_mapper) {
    TovNodeBuilder nodes(table_);
    // Object references whose name is not known yet point at this empty structure, so it must
    // exist before the first mapping.
    null_class_ = nodes.structure("Null_Structure", 0, 0, DbgTypeId(), DbgTypeId(), 0);
  }

  // Debug information gives nothing here: the result 0 tells the caller that the class was not
  // mapped.
  uint16_t mapFromDebugInfo(uint32_t, TovClassLayout &, uint32_t, DbgTypeId &type) override {
    type = null_class_;
    return 0;
  }
  uint16_t mapFromRepository(TovClassLayout &layout, uint32_t entry_index,
                             DbgTypeId &type) override;

protected:
  DbgTypeId build_named(const std::string &qualified, const std::string &short_name, uint32_t size,
                        TovNodeBuilder &members, const std::string &scope,
                        TovNodeBuilder *outer) override;

private:
  DbgTypeId structure_of(const std::string &short_name, uint32_t size, TovNodeBuilder &members,
                         uint32_t flags);
};

DbgTypeId TovStructureMapper::structure_of(const std::string &short_name, uint32_t size,
                                           TovNodeBuilder &members, uint32_t flags) {
  TovNodeBuilder nodes(table_);
  // Both lists come from the same members in the same order, so the n-th type belongs to the n-th
  // name.
  DbgTypeId types = members.list(3);
  DbgTypeId names = members.list(1);
  return nodes.structure(short_name, size, uint16_t(members.member_count()), types, names, flags);
}

DbgTypeId TovStructureMapper::build_named(const std::string &qualified,
                                          const std::string &short_name, uint32_t size,
                                          TovNodeBuilder &members, const std::string &,
                                          TovNodeBuilder *) {
  // A nested type is named only: the enclosing structure lists no member for
  // it, so its member count is not raised either.
  DbgTypeId structure = structure_of(short_name, size, members, 0);
  // Entered before mapTypeCode resolves pending pointers, so that a type pointing to itself can be
  // found by its qualified name.
  names_.enter_back(qualified, structure);
  return structure;
}

uint16_t TovStructureMapper::mapFromRepository(TovClassLayout &layout, uint32_t entry_index,
                                               DbgTypeId &type) {
  type = DbgTypeId();
  TovNodeBuilder members(table_);
  std::string full_name, scope, short_name;
  // False here means no repository or an index past the entries; type is then still null.
  if (!repository_members(layout, entry_index, members, full_name, scope, short_name))
    return 0;
  // The size is the whole instance size read from the class, not a sum over the members listed.
  type = structure_of(short_name, layout.instance_size, members, built_structure);
  names_.enter_front(full_name, type);
  // The node is stored in the layout as well, where later searches of the entries find it.
  layout.entries[entry_index].type = type;
  // Must follow enter_front: pointers waiting for this class are looked up by the name entered
  // there.
  names_.resolve_pending();
  return 1;
}

} // namespace

std::unique_ptr<TovTypeMapper> make_structure_mapper(TovEvaluatorObject &owner, TovTypeScope *scope,
                                                     const void *) {
  return std::make_unique<TovStructureMapper>(owner, scope);
}
