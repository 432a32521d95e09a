/*
 * Answers name and process-module queries from hash tables. Order and name tables mirror the
 * program's list and are rebuilt when a change does not fit what was last seen. Two attachment
 * tables, one for each direction, are kept apart from the list and survive a rebuild. Queries
 * gather candidates from these tables and leave it to in_list_order to drop unlisted modules and
 * duplicates and to restore the order.
 */
#include "program_module_index.hpp"

#include "idsl/module.hpp"
#include "images/image_file.hpp"
#include "program/module_debug_model.hpp"

#include <algorithm>

namespace {

Module_Debug_Model *last_of(const CUL_Pointer_List<Module_Debug_Model> &list) {
  return list.count() == 0 ? nullptr : list.at(list.count() - 1);
}

// The pointer refers to the file's own string and lasts no longer than that.
const std::string *name_of(Module_Debug_Model *module) {
  Image_File *file = module->image_file();
  return file == nullptr ? nullptr : &file->name().str();
}

} // namespace

void Program_Module_Index::follow(const CUL_Pointer_List<Module_Debug_Model> &list) {
  if (list.count() != seen_count_ || last_of(list) != seen_last_)
    rebuild(list);
}

// The order counter is not reset: places are compared with each other, so just their relative
// order matters.
void Program_Module_Index::rebuild(const CUL_Pointer_List<Module_Debug_Model> &list) {
  order_.clear();
  by_name_.clear();
  for (uint32_t i = 0; i < list.count(); ++i)
    index(list.at(i));
  seen(list);
}

void Program_Module_Index::seen(const CUL_Pointer_List<Module_Debug_Model> &list) {
  seen_count_ = list.count();
  seen_last_ = last_of(list);
}

// A module listed twice keeps its first place.
void Program_Module_Index::index(Module_Debug_Model *module) {
  // For a list A, B, A starting at 0, A gets order 0 with two copies and B gets order 1.
  auto [place, added] = order_.try_emplace(module, Place{next_, 1});
  if (!added) {
    ++place->second.copies;
    return;
  }
  ++next_;
  // A module without an image file is left out of the name table and can be found through its
  // attachments alone.
  if (const std::string *name = name_of(module))
    by_name_[*name].push_back(module);
}

void Program_Module_Index::added(const CUL_Pointer_List<Module_Debug_Model> &list,
                                 Module_Debug_Model *module) {
  // The list must already hold the module: with 3 seen, a count of 4 is updated in place and any
  // other count means a full rebuild.
  if (list.count() != seen_count_ + 1) {
    rebuild(list);
    return;
  }
  index(module);
  seen(list);
}

// Called after the module left the list but while it still exists, since its name is read below.
void Program_Module_Index::removed(const CUL_Pointer_List<Module_Debug_Model> &list,
                                   Module_Debug_Model *module) {
  auto place = order_.find(module);
  if (list.count() + 1 != seen_count_ || place == order_.end()) {
    rebuild(list);
    return;
  }
  seen(list);
  // Another copy is still listed, so the module keeps its place and its name entry.
  if (--place->second.copies != 0)
    return;
  order_.erase(place);
  if (const std::string *name = name_of(module)) {
    auto found = by_name_.find(*name);
    if (found != by_name_.end()) {
      std::erase(found->second, module);
      if (found->second.empty())
        by_name_.erase(found);
    }
  }
}

void Program_Module_Index::attached(Module_Debug_Model *module, Module *process_module) {
  by_attachment_[process_module].push_back(module);
  attachments_of_[module].push_back(process_module);
}

// Undoes one attachment, the latest, in both tables; a module attached twice to the same process
// module stays attached once.
void Program_Module_Index::detached(Module_Debug_Model *module, Module *process_module) {
  auto found = by_attachment_.find(process_module);
  if (found != by_attachment_.end()) {
    std::vector<Module_Debug_Model *> &modules = found->second;
    auto last = std::find(modules.rbegin(), modules.rend(), module);
    // Converts the reverse iterator to a forward one on the same element: in A, B, A the match is
    // the last A, and that one is erased.
    if (last != modules.rend())
      modules.erase(std::next(last).base());
    if (modules.empty())
      by_attachment_.erase(found);
  }
  auto own = attachments_of_.find(module);
  if (own == attachments_of_.end())
    return;
  auto last = std::find(own->second.rbegin(), own->second.rend(), process_module);
  if (last != own->second.rend())
    own->second.erase(std::next(last).base());
  if (own->second.empty())
    attachments_of_.erase(own);
}

void Program_Module_Index::forget(Module_Debug_Model *module) {
  auto own = attachments_of_.find(module);
  if (own == attachments_of_.end())
    return;
  for (Module *process_module : own->second) {
    // For a module attached twice to one process module, the first round erases both entries and
    // may drop the key, so the second can find nothing.
    auto found = by_attachment_.find(process_module);
    if (found == by_attachment_.end())
      continue;
    std::erase(found->second, module);
    if (found->second.empty())
      by_attachment_.erase(found);
  }
  attachments_of_.erase(own);
}

void Program_Module_Index::in_list_order(std::vector<Module_Debug_Model *> &modules) const {
  // Unlisted modules go first because the lookups in the sort would throw for them. As each module
  // has its own order number, sorting brings duplicates together for the unique step.
  std::erase_if(modules, [&](Module_Debug_Model *module) { return !holds(module); });
  std::sort(modules.begin(), modules.end(), [&](Module_Debug_Model *a, Module_Debug_Model *b) {
    return order_.at(a).order < order_.at(b).order;
  });
  modules.erase(std::unique(modules.begin(), modules.end()), modules.end());
}

std::vector<Module_Debug_Model *> Program_Module_Index::named(const IString &name) const {
  std::vector<Module_Debug_Model *> out;
  auto found = by_name_.find(name.str());
  if (found != by_name_.end())
    out = found->second;
  in_list_order(out);
  return out;
}

// A module that is both attached and of the same image name is gathered twice here and comes out
// once.
std::vector<Module_Debug_Model *> Program_Module_Index::matching(Module *process_module) const {
  std::vector<Module_Debug_Model *> out;
  auto found = by_attachment_.find(process_module);
  if (found != by_attachment_.end())
    out = found->second;
  Image_File *image = process_module == nullptr ? nullptr : process_module->image();
  if (image != nullptr) {
    auto named = by_name_.find(image->name().str());
    if (named != by_name_.end())
      out.insert(out.end(), named->second.begin(), named->second.end());
  }
  in_list_order(out);
  return out;
}
