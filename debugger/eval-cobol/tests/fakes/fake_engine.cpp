/*
 * Supplies the service words the evaluator calls and the builders that tests use to fill what
 * those words answer from. Builders append records to a FakeEngine; table() hands out plain
 * functions, which reach the engine through the shared pointer `active`, set by the constructor.
 * Each service first goes through enter(), so the call is logged and can be made to fail before
 * any output is touched. Type ids are positions in the engine's entry list, and symbols are found
 * by name within one context.
 */
#include "fake_engine.hpp"

#include <algorithm>
#include <cstring>

namespace cobfake {

namespace {

FakeEngine *active = nullptr;
Reader_Type_Table *const fake_table = reinterpret_cast<Reader_Type_Table *>(0x7A7A0000);

FakeContext *ctx(DbgContext c) { return reinterpret_cast<FakeContext *>(c); }

// Logs the word; answers its scripted failure code, or 0.
uint16_t enter(int word) {
  active->log.push_back(word);
  // The call is already logged at this point, so calls() also counts calls that fail.
  const auto it = active->fail.find(word);
  return it == active->fail.end() ? 0 : it->second;
}

uint16_t get_type_entry(DbgContext, DbgTypeId type, const void **record) {
  if (uint16_t code = enter(w_type_entry))
    return code;
  // Indexes start at 1, as add_entry() gives them out: index 1 is entries[0], and 0 is no entry.
  if (type.table != fake_table || type.index == 0 || type.index > active->entries.size())
    return 4;
  *record = active->entries[type.index - 1];
  return 0;
}

uint16_t find_register(DbgContext, const char *name, const void **reg) {
  if (uint16_t code = enter(w_find_register))
    return code;
  const auto it = active->registers.find(name);
  if (it == active->registers.end())
    return 4;
  *reg = &it->second;
  return 0;
}

uint16_t register_type(DbgContext, const void *reg, uint16_t *value_class, uint16_t *bits) {
  if (uint16_t code = enter(w_register_type))
    return code;
  const auto *r = static_cast<const FakeRegister *>(reg);
  *value_class = r->value_class;
  *bits = r->bits;
  return 0;
}

uint16_t read_register(DbgContext, const void *reg, void *buffer) {
  if (uint16_t code = enter(w_read_register))
    return code;
  const auto *r = static_cast<const FakeRegister *>(reg);
  if (r->read_code != 0)
    return r->read_code;
  // Copies all 16 bytes whatever the register's width, so the buffer must have room for them.
  std::memcpy(buffer, r->value, 16);
  return 0;
}

uint16_t write_register(DbgContext, const void *reg, const void *bytes) {
  if (uint16_t code = enter(w_write_register))
    return code;
  auto *r = static_cast<FakeRegister *>(const_cast<void *>(reg));
  // Kept apart from `value`, so a later read still gives the old contents.
  std::memcpy(r->written, bytes, 16);
  ++r->writes;
  return 0;
}

uint16_t section_address(DbgContext, uint32_t section, uint32_t *address) {
  if (uint16_t code = enter(w_section_address))
    return code;
  if (section != 1)
    return 4;
  *address = active->section_base;
  return 0;
}

// Treats the selector as the upper 16 bits; address_range() undoes it for offsets below 0x10000.
// 1:0x0200 becomes 0x10200 and splits back into 1 and 0x0200.
uint16_t convert_address(DbgContext, uint32_t selector, uint32_t offset, uint32_t *flat) {
  if (uint16_t code = enter(w_convert_address))
    return code;
  *flat = (selector << 16) + offset;
  return 0;
}

uint16_t address_range(DbgContext, uint32_t flat, uint16_t *selector, uint32_t *offset) {
  if (uint16_t code = enter(w_address_range))
    return code;
  *selector = static_cast<uint16_t>(flat >> 16);
  *offset = flat & 0xFFFF;
  return 0;
}

// Gives how many of LENGTH bytes from ADDRESS lie in the image. The lower bound is tested first
// because the unsigned subtraction would wrap. With the default image, 4 bytes at 0x1FFFE give 2.
uint32_t available(uint32_t address, uint32_t length) {
  if (address < FakeEngine::base || address - FakeEngine::base >= active->memory.size())
    return 0;
  const uint32_t room = static_cast<uint32_t>(active->memory.size()) - (address - FakeEngine::base);
  return std::min(room, length);
}

uint16_t read_memory(DbgContext, uint32_t address, uint32_t length, void *buffer, uint32_t *count) {
  if (uint16_t code = enter(w_read_memory))
    return code;
  uint32_t n = available(address, length);
  // Only a range that starts outside the image fails; one that runs over its end succeeds with a
  // smaller count, which the caller has to check.
  if (n == 0 && length != 0)
    return 5;
  // Shortens the copy as well as the count, so the last byte asked for is not filled in.
  if (active->short_reads && n > 0)
    --n;
  std::memcpy(buffer, active->memory.data() + (address - FakeEngine::base), n);
  *count = n;
  return 0;
}

uint16_t write_memory(DbgContext, uint32_t address, uint32_t length, const void *bytes,
                      uint32_t *count) {
  if (uint16_t code = enter(w_write_memory))
    return code;
  uint32_t n = available(address, length);
  if (n == 0 && length != 0)
    return 5;
  if (active->short_writes && n > 0)
    --n;
  std::memcpy(active->memory.data() + (address - FakeEngine::base), bytes, n);
  *count = n;
  return 0;
}

uint16_t context_mode(DbgContext c, uint16_t *mode) {
  if (uint16_t code = enter(w_context_mode))
    return code;
  if (c == nullptr)
    return 2;
  *mode = ctx(c)->mode;
  return 0;
}

uint16_t context_type(DbgContext c, uint16_t *type) {
  if (uint16_t code = enter(w_context_type))
    return code;
  if (c == nullptr)
    return 2;
  *type = ctx(c)->type;
  return 0;
}

// LAST tells that the context returned is itself outermost: for a context directly inside main the
// answer is main and 1. Asking for main's own container gives 4.
uint16_t containing_context(DbgContext c, DbgContext *outer, uint32_t *last) {
  if (uint16_t code = enter(w_containing_context))
    return code;
  if (c == nullptr || ctx(c)->outer == nullptr)
    return 4;
  *outer = reinterpret_cast<DbgContext>(ctx(c)->outer);
  *last = ctx(c)->outer->outer == nullptr ? 1 : 0;
  return 0;
}

// Gives the index of the last entry, not the number of entries: one entry gives 0. An empty stack
// needs its own answer, as size() - 1 would wrap.
uint16_t call_stack_count(DbgContext, uint16_t *count) {
  if (uint16_t code = enter(w_call_stack_count))
    return code;
  if (active->call_stack.empty())
    return 4;
  *count = static_cast<uint16_t>(active->call_stack.size() - 1);
  return 0;
}

uint16_t call_stack_entry(DbgContext, uint16_t index, DbgCallStackEntry *entry) {
  if (uint16_t code = enter(w_call_stack_entry))
    return code;
  if (index >= active->call_stack.size())
    return 4;
  *entry = active->call_stack[index];
  return 0;
}

uint16_t context_symbol(DbgContext c, const void **record) {
  if (uint16_t code = enter(w_context_symbol))
    return code;
  if (c == nullptr || ctx(c)->symbol == nullptr)
    return 4;
  *record = ctx(c)->symbol;
  return 0;
}

// Answers 0 when the record is listed in C itself and 1 when not; outer contexts are not searched,
// and C must not be null. Records are matched by address.
uint16_t symbol_within(const void *record, DbgContext c) {
  if (uint16_t code = enter(w_symbol_within))
    return code;
  for (const auto &[name, list] : ctx(c)->names)
    if (std::find(list.begin(), list.end(), record) != list.end())
      return 0;
  return 1;
}

// Looks in C alone; going outward is left to the caller through containing_context(). The chain
// follows the order of registration and lives in the engine's single `chain` vector, so the next
// successful search overwrites it.
uint16_t search_symbols(DbgContext c, const char *name, uint32_t, uint32_t,
                        DbgSymbolChain **chain) {
  if (uint16_t code = enter(w_search_symbols))
    return code;
  const auto it = ctx(c)->names.find(name);
  if (it == ctx(c)->names.end() || it->second.empty())
    return 4;
  std::vector<DbgSymbolChain> &cells = active->chain;
  cells.assign(it->second.size(), DbgSymbolChain{});
  // Addresses of cells can be taken here because assign() has already given the vector its final
  // size; growing it could move them.
  for (size_t i = 0; i < cells.size(); ++i) {
    cells[i].record = it->second[i];
    cells[i].next = i + 1 < cells.size() ? &cells[i + 1] : nullptr;
  }
  *chain = cells.data();
  return 0;
}

// Logs the word; the object model, or null with the code to answer (ABSENT
// when there is no object model).
FakeObjectModel *object_model(int word, uint16_t absent, uint16_t &code) {
  // A scripted code wins over ABSENT. The model is returned exactly when CODE is 0, so callers can
  // return CODE on null.
  code = enter(word);
  if (code == 0 && !active->objects.present)
    code = absent;
  return code == 0 ? &active->objects : nullptr;
}

uint16_t object_data_location(DbgContext c, uint32_t address, DbgTypeId type, uint32_t *location,
                              uint32_t *flags, uint32_t *value) {
  uint16_t code = 0;
  FakeObjectModel *model = object_model(w_object_data_location, 1, code);
  if (model == nullptr)
    return code;
  model->context = c;
  model->object = address;
  model->class_type = type;
  location[0] = model->location.type[0];
  location[1] = model->location.type[1];
  *flags = model->location.flags;
  *value = model->location.value;
  return 0;
}

uint16_t class_data_offset(DbgContext c, uint32_t address, const DbgObjectLocation *location,
                           uint32_t *offset) {
  uint16_t code = 0;
  FakeObjectModel *model = object_model(w_class_data_offset, 1, code);
  if (model == nullptr)
    return code;
  model->context = c;
  model->object = address;
  // Keeps the location the caller passed in, so a test can compare it with what
  // object_data_location() answered; this happens before the lookup and so also when that gives
  // 13.
  model->handed = *location;
  const auto it = model->data_offsets.find(address);
  if (it == model->data_offsets.end())
    return 13;
  *offset = it->second;
  return 0;
}

uint16_t class_name(DbgContext, uint32_t reference, char *buffer, uint32_t size) {
  uint16_t code = 0;
  FakeObjectModel *model = object_model(w_class_name, 2, code);
  if (model == nullptr)
    return code;
  model->object = reference;
  model->name_size = size;
  const auto it = model->class_names.find(reference);
  // Size 0 has to be refused here, since SIZE - 1 would wrap below.
  if (it == model->class_names.end() || size == 0)
    return 13;
  // As the object model does: at most SIZE - 1 characters and an end.
  const size_t n = std::min<size_t>(it->second.size(), size - 1);
  std::memcpy(buffer, it->second.data(), n);
  buffer[n] = '\0';
  return 0;
}

} // namespace

FakeEngine *current() { return active; }

// The engine built last serves every word, even through tables taken earlier. The destructor
// clears the pointer only if it is still its own, so a later engine stays connected.
FakeEngine::FakeEngine() { active = this; }
FakeEngine::~FakeEngine() {
  if (active == this)
    active = nullptr;
}

int FakeEngine::calls(int word) const {
  return static_cast<int>(std::count(log.begin(), log.end(), word));
}

DbgExprServiceTable FakeEngine::table() const {
  DbgExprServiceTable t{};
  t.DbgExprGetTypeEntry = get_type_entry;
  t.DbgExprFindRegister = find_register;
  t.DbgExprGetRegisterType = register_type;
  t.DbgExprReadRegister = read_register;
  t.DbgExprWriteRegister = write_register;
  t.DbgExprGetSectionAddress = section_address;
  t.DbgExprConvertAddress = convert_address;
  t.DbgExprGetSegmentedAddress = address_range;
  t.DbgExprReadMemory = read_memory;
  t.DbgExprWriteMemory = write_memory;
  t.DbgExprGetContextMode = context_mode;
  t.DbgExprGetContextType = context_type;
  t.DbgExprGetContainingContextInfo = containing_context;
  t.DbgExprGetNumCallStackItems = call_stack_count;
  t.DbgExprGetCallStackEntry = call_stack_entry;
  t.DbgExprGetContextSymbol = context_symbol;
  t.DbgExprSymbolEntryWithinContext = symbol_within;
  t.DbgExprSearchForSymbolList = search_symbols;
  t.DbgExprGetObjectDataLocation = object_data_location;
  t.DbgExprTovLocateInObject = class_data_offset;
  t.DbgExprTovGetClassName = class_name;
  // Views the table as an array of pointers, so the Word numbers must equal the slot positions.
  // `empty` is read just here and must be filled before table() is called, while `fail` takes
  // effect at any time.
  auto *words = reinterpret_cast<void **>(&t);
  for (int word : empty)
    words[word] = nullptr;
  return t;
}

// ADDRESS is a flat address, not an offset, and the whole range must lie in the image, as nothing
// is checked here.
void FakeEngine::poke(uint32_t address, const std::vector<unsigned char> &bytes) {
  std::copy(bytes.begin(), bytes.end(), memory.begin() + (address - base));
}

std::vector<unsigned char> FakeEngine::peek(uint32_t address, uint32_t length) const {
  return std::vector<unsigned char>(memory.begin() + (address - base),
                                    memory.begin() + (address - base) + length);
}

DbgTypeId FakeEngine::add_entry(const void *record) {
  entries.push_back(record);
  return DbgTypeId{fake_table, static_cast<uint32_t>(entries.size())};
}

// The record points at the engine's kept copy of the text, so the caller's string may go away; the
// length leaves out the end character.
DbgTypeId FakeEngine::item(const std::string &descriptor) {
  auto *r = make<Pattern_Text_Type>();
  const char *text = keep(descriptor);
  r->length = static_cast<uint32_t>(descriptor.size());
  r->bytes = reinterpret_cast<const uint8_t *>(text);
  return add_entry(r);
}

// Builds two parallel lists, one of types and one of names with offsets, in which the nth elements
// belong together. Offsets and SIZE are taken as given, so a test can leave gaps between members.
DbgTypeId FakeEngine::group(const std::vector<Member> &members, uint32_t size) {
  auto *types = make<List_Type>();
  types->form = 3;
  auto *names = make<List_Type>();
  names->form = 1;
  Type_List_Element *last_type = nullptr;
  Value_List_Element *last_name = nullptr;
  for (const Member &m : members) {
    auto *t = make<Type_List_Element>();
    t->type = m.type;
    auto *n = make<Value_List_Element>();
    n->name = m.name == nullptr ? nullptr : keep(m.name);
    n->value.value = m.offset;
    if (last_type == nullptr) {
      types->first = t;
      names->first = n;
    } else {
      last_type->next = t;
      last_name->next = n;
    }
    last_type = t;
    last_name = n;
  }
  auto *g = make<Structure_Type>();
  g->member_count = static_cast<uint16_t>(members.size());
  g->byte_size = size;
  g->member_type_list = add_entry(types);
  g->member_name_list = add_entry(names);
  return add_entry(g);
}

DbgTypeId FakeEngine::array(DbgTypeId element, uint32_t total) {
  auto *a = make<Array_Type>();
  a->byte_size = total;
  a->element_type = element;
  return add_entry(a);
}

DbgTypeId FakeEngine::pointer(uint32_t flags, DbgTypeId target) {
  auto *p = make<Pointer_Type>();
  p->flags = flags;
  p->target_type = target;
  return add_entry(p);
}

DbgTypeId FakeEngine::alias(DbgTypeId target) {
  auto *u = make<User_Type>();
  u->target_type = target;
  return add_entry(u);
}

// Unlike group(), each member is a type entry of its own that carries its type, offset and name,
// and the class refers to one list of them.
DbgTypeId FakeEngine::klass(const std::vector<Member> &members) {
  auto *list = make<List_Type>();
  list->form = 3;
  Type_List_Element *last = nullptr;
  for (const Member &m : members) {
    auto *d = make<Data_Member_Type>();
    d->member_type = m.type;
    d->offset.value = m.offset;
    d->second_name = m.name == nullptr ? nullptr : keep(m.name);
    auto *t = make<Type_List_Element>();
    t->type = add_entry(d);
    if (last == nullptr)
      list->first = t;
    else
      last->next = t;
    last = t;
  }
  auto *c = make<Class_Type>();
  c->item_count = static_cast<uint16_t>(members.size());
  c->item_list = add_entry(list);
  return add_entry(c);
}

// Not entered under any name: it takes effect when a test stores it as a context's `symbol`, which
// context_symbol() then returns.
const void *FakeEngine::method_symbol(DbgTypeId klass) {
  auto *m = make<Method_Record>();
  m->class_type = klass;
  m->name = keep("METHOD");
  return m;
}

// OFFSET counts from section 1's load address. Using a name again adds a second record, which is
// how a test makes a name ambiguous.
const void *FakeEngine::static_symbol(const std::string &name, uint32_t offset, DbgTypeId type,
                                      FakeContext *context) {
  auto *s = make<Static_Variable_Record>();
  s->segment = 1;
  s->offset = offset;
  s->type = type;
  s->name = keep(name);
  (context == nullptr ? main : *context).names[name].push_back(s);
  return s;
}

// RECORD is the symbol of the data item that contains the member; no offset is kept here, so it
// has to come from that item's type.
const void *FakeEngine::member_symbol(const std::string &name, const void *record,
                                      FakeContext *context) {
  auto *s = make<Member_Ref_Record>();
  s->name = keep(name);
  s->target = const_cast<void *>(record);
  (context == nullptr ? main : *context).names[name].push_back(s);
  return s;
}

// OFFSET counts from the frame address in a call-stack entry. CONTEXT has no default and must not
// be null.
const void *FakeEngine::frame_symbol(const std::string &name, uint32_t offset, DbgTypeId type,
                                     FakeContext *context) {
  auto *s = make<Frame_Variable_Record>();
  s->name = keep(name);
  s->frame_offset = offset;
  s->type = type;
  context->names[name].push_back(s);
  return s;
}

} // namespace cobfake
