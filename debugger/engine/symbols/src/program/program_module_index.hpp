// Which of a program's modules an image name or a process module picks,
// without asking every module of the program.
#pragma once

#include "cul/cul_list.hpp"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

class IString;
class Module;
class Module_Debug_Model;

class Program_Module_Index {
public:
  // Reads the list again when it changed other than through added and
  // removed: its count or its last entry differ from what was last seen.
  void follow(const CUL_Pointer_List<Module_Debug_Model> &list);
  // The module was appended to the list, or taken out of it.
  void added(const CUL_Pointer_List<Module_Debug_Model> &list, Module_Debug_Model *module);
  void removed(const CUL_Pointer_List<Module_Debug_Model> &list, Module_Debug_Model *module);

  // Attachments are kept whether or not the module is in the list yet.
  void attached(Module_Debug_Model *module, Module *process_module);
  void detached(Module_Debug_Model *module, Module *process_module);
  // The module goes away: every attachment it had.
  void forget(Module_Debug_Model *module);

  bool holds(Module_Debug_Model *module) const { return order_.count(module) != 0; }
  // The listed modules whose image file has that name, in list order.
  std::vector<Module_Debug_Model *> named(const IString &name) const;
  // The listed modules that match the process module (attached to it, or of
  // its image's name), in list order.
  std::vector<Module_Debug_Model *> matching(Module *process_module) const;

private:
  void rebuild(const CUL_Pointer_List<Module_Debug_Model> &list);
  void seen(const CUL_Pointer_List<Module_Debug_Model> &list);
  void index(Module_Debug_Model *module);
  void in_list_order(std::vector<Module_Debug_Model *> &modules) const;

  // A module's first place in the list and how often the list holds it.
  struct Place {
    uint64_t order;
    uint32_t copies;
  };
  std::unordered_map<Module_Debug_Model *, Place> order_;
  std::unordered_map<std::string, std::vector<Module_Debug_Model *>> by_name_;
  // One entry per attachment, as the module keeps them.
  std::unordered_map<Module *, std::vector<Module_Debug_Model *>> by_attachment_;
  std::unordered_map<Module_Debug_Model *, std::vector<Module *>> attachments_of_;
  uint64_t next_ = 0;
  uint32_t seen_count_ = 0;
  Module_Debug_Model *seen_last_ = nullptr;
};
