// The triggers of one address space that wait for a module to be loaded.
#pragma once

class CUL_OS_Services;

class Module_Load_Watch_List {
public:
  explicit Module_Load_Watch_List(CUL_OS_Services *name_source);
  Module_Load_Watch_List(const Module_Load_Watch_List &) = delete;
  Module_Load_Watch_List &operator=(const Module_Load_Watch_List &) = delete;
  // Frees the lists; the triggers go with delete_all.
  virtual ~Module_Load_Watch_List();

  // Deletes every trigger (each tells its listeners) and empties the list.
  virtual void delete_all();

  CUL_OS_Services *name_source() const { return name_source_; }

private:
  CUL_OS_Services *name_source_;
};
