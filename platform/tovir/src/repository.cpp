// The interface repository over its declaration files.
#include "tovir.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Loads interface declarations into a repository object and serves them through method tables.
// make_repository reads the files once; lookup_name and contents then hand out small entries that
// point into what was read, and typedef_type and instance_data return the type codes stored there.
// Entries copy nothing, so the repository has to outlive them and its declarations must stay
// unchanged after loading. Callers find the methods by the tokens in the class data records.
std::string call_log;

void note(const std::string &line) { call_log += line + "\n"; }

struct Declared_Type {
  std::string name;
  TypeCode type = nullptr;
};

struct Declared_Interface {
  std::string name;
  TypeCode instance = nullptr;
  std::vector<Declared_Type> typedefs;
};

// The repository object: the declarations of every file read.
struct Repository_Object {
  TovObject header;
  // A map keeps its elements in place as it grows; the pointers held by read_file and by the
  // interface entries rely on that.
  std::map<std::string, Declared_Interface> interfaces;
  ~Repository_Object() {
    for (auto &[name, interface] : interfaces) {
      tcFree(interface.instance, nullptr);
      for (Declared_Type &declared : interface.typedefs)
        tcFree(declared.type, nullptr);
    }
  }
};

struct Interface_Entry {
  TovObject header;
  const Declared_Interface *interface;
  // Backs the buffer that contents returns. It holds plain pointers, so destroying the interface
  // entry does not release the typedef entries.
  std::vector<void *> contents;
};

struct TypeDef_Entry {
  TovObject header;
  const Declared_Type *declared;
};

// Lines longer than this are taken as damaged.
constexpr size_t longest_line = 1 << 16;

void read_file(Repository_Object &repository, const std::string &path) {
  std::ifstream file(path);
  if (!file) {
    note("unreadable " + path);
    return;
  }
  Declared_Interface *current = nullptr;
  std::string line;
  uint32_t number = 0;
  while (std::getline(file, line)) {
    ++number;
    std::string where = path + ":" + std::to_string(number);
    if (line.size() > longest_line) {
      note("skipped " + where + ": line too long");
      continue;
    }
    std::istringstream words(line);
    std::string keyword;
    words >> keyword;
    if (keyword.empty() || keyword[0] == '#')
      continue;
    std::string rest;
    std::getline(words, rest);
    if (keyword == "interface") {
      std::istringstream name_words(rest);
      std::string name;
      name_words >> name;
      if (name.empty()) {
        note("skipped " + where + ": interface without a name");
        continue;
      }
      // Naming an interface again, even in a later file, continues the same record: its typedefs
      // add up, and a later instance line replaces the earlier one.
      current = &repository.interfaces[name];
      current->name = name;
      continue;
    }
    if (current == nullptr || (keyword != "instance" && keyword != "typedef")) {
      note("skipped " + where + ": not a declaration of an interface");
      continue;
    }
    std::string name;
    if (keyword == "typedef") {
      std::istringstream name_words(rest);
      name_words >> name;
      std::getline(name_words, rest);
    }
    const char *error = nullptr;
    TypeCode tc = tcParse(rest.c_str(), &error);
    if (tc == nullptr || (keyword == "typedef" && name.empty())) {
      tcFree(tc, nullptr);
      note("skipped " + where + ": " + (error == nullptr ? "typedef without a name" : error));
      continue;
    }
    if (keyword == "instance") {
      // The record owns one hold on its instance type, so the old one is given back before it is
      // replaced; on the first instance line it is null, which tcFree accepts.
      tcFree(current->instance, nullptr);
      current->instance = tc;
    } else {
      current->typedefs.push_back(Declared_Type{name, tc});
    }
  }
}

// The methods; every one logs its call.
void *lookup_name(void *repository, TovEnvironment *, const char *name);
TovIrSequence contents(void *entry, TovEnvironment *, const char *kind, int32_t);
TypeCode typedef_type(void *entry, TovEnvironment *);
TypeCode instance_data(void *entry, TovEnvironment *);

// Method tokens: the addresses of these bytes.
char lookup_token, contents_token, type_token, instance_token;

// Each function is cast to the common TovMethod type, so a caller has to cast it back to its real
// signature before calling it.
const TovMethodEntry repository_methods[] = {
    {&lookup_token, reinterpret_cast<TovMethod>(&lookup_name)}};
const TovMethodEntry interface_methods[] = {
    {&contents_token, reinterpret_cast<TovMethod>(&contents)},
    {&instance_token, reinterpret_cast<TovMethod>(&instance_data)}};
const TovMethodEntry typedef_methods[] = {
    {&type_token, reinterpret_cast<TovMethod>(&typedef_type)}};

void *make_repository(const TovClass *tov_class);
void destroy_repository(void *object) { delete static_cast<Repository_Object *>(object); }
void destroy_interface(void *object) { delete static_cast<Interface_Entry *>(object); }
void destroy_typedef(void *object) { delete static_cast<TypeDef_Entry *>(object); }

// Only this class has a make function; interface and typedef entries are created by lookup_name
// and contents. The number after a method table is its entry count and has to grow with the table.
const TovClass repository_class = {
    "Repository", nullptr, repository_methods, 1, &make_repository, &destroy_repository};
const TovClass interface_class = {"InterfaceDef", nullptr,           interface_methods, 2,
                                  nullptr,        &destroy_interface};
const TovClass typedef_class = {"TypeDef", nullptr, typedef_methods, 1, nullptr, &destroy_typedef};

void *make_repository(const TovClass *tov_class) {
  note("newRepository");
  auto repository = std::make_unique<Repository_Object>();
  repository->header.tov_class = tov_class;
  const char *list = std::getenv("TOVIR");
  std::string files = list == nullptr ? "" : list;
  size_t start = 0;
  // For "a;;b" the pieces are a, an empty one that is skipped, and b. Files are read in list
  // order, which decides whose instance line is the last.
  while (start <= files.size()) {
    size_t end = files.find(';', start);
    if (end == std::string::npos)
      end = files.size();
    if (end > start)
      read_file(*repository, files.substr(start, end - start));
    start = end + 1;
  }
  return repository.release();
}

void *lookup_name(void *object, TovEnvironment *, const char *name) {
  note(std::string("lookup ") + (name == nullptr ? "-" : name));
  auto *repository = static_cast<Repository_Object *>(object);
  if (repository == nullptr || name == nullptr)
    return nullptr;
  auto found = repository->interfaces.find(name);
  if (found == repository->interfaces.end())
    return nullptr;
  // Each lookup makes a new entry, even for a name asked before, and the caller owns it.
  auto *entry = new Interface_Entry{{&interface_class}, &found->second, {}};
  return entry;
}

TovIrSequence contents(void *object, TovEnvironment *, const char *kind, int32_t) {
  note(std::string("contents ") + (kind == nullptr ? "-" : kind));
  TovIrSequence sequence{0, 0, nullptr};
  auto *entry = static_cast<Interface_Entry *>(object);
  if (entry == nullptr || kind == nullptr || std::strcmp(kind, "TypeDef") != 0)
    return sequence;
  // The returned buffer is this entry's own vector, so a second call on the same entry overwrites
  // the first answer. Clearing drops only the pointers; the typedef entries belong to the caller
  // that received them.
  entry->contents.clear();
  for (const Declared_Type &declared : entry->interface->typedefs)
    entry->contents.push_back(new TypeDef_Entry{{&typedef_class}, &declared});
  sequence.maximum = sequence.length = uint32_t(entry->contents.size());
  sequence.buffer = entry->contents.data();
  return sequence;
}

TypeCode typedef_type(void *object, TovEnvironment *) {
  auto *entry = static_cast<TypeDef_Entry *>(object);
  note("typedefType " + (entry == nullptr ? std::string("-") : entry->declared->name));
  // The type code is lent without a new hold; a caller that keeps it longer than the repository
  // needs tcCopy.
  return entry == nullptr ? nullptr : entry->declared->type;
}

TypeCode instance_data(void *object, TovEnvironment *) {
  auto *entry = static_cast<Interface_Entry *>(object);
  note("instanceData " + (entry == nullptr ? std::string("-") : entry->interface->name));
  // Lent in the same way, and null when no instance line was accepted for the interface.
  return entry == nullptr ? nullptr : entry->interface->instance;
}

} // namespace

extern "C" {

TovClassDataRecord RepositoryClassData = {nullptr, {&lookup_token}};
TovClassDataRecord ContainerClassData = {nullptr, {&contents_token}};
TovClassDataRecord TypeDefClassData = {nullptr, {&type_token}};
// Token 4 is the fourth word, so the first three stay null.
TovClassDataRecord InterfaceDefClassData = {nullptr, {nullptr, nullptr, nullptr, &instance_token}};

// The version is logged and has no other effect. The record's class object is null until this has
// run, and repeated calls store the same static class.
void *RepositoryNewClass(int32_t major, int32_t minor) {
  note("RepositoryNewClass " + std::to_string(major) + "." + std::to_string(minor));
  RepositoryClassData.classObject = const_cast<TovClass *>(&repository_class);
  return RepositoryClassData.classObject;
}

const char *tovirCallLog(void) { return call_log.c_str(); }

void tovirClearCallLog(void) { call_log.clear(); }

} // extern "C"
