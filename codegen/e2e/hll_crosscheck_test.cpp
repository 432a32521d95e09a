// The HLL records of a `-T O` object read back by the debugger's HLL reader:
// hll_unit.wca goes through wcasm and backend; its "$$TYPES", "$$SYMBOLS"
// and LINNUM contents, with their fixed-up fields resolved as a linker
// would (code in section 1, data in section 2), are wrapped by pefix into an
// image, and HLL_Reader gives back the declared types, the symbols with
// their frame offsets and scopes, and the source lines.
#include "hll/hll_reader.hpp"
#include "image_fixture.hpp"
#include "pefix_hll.hpp"
#include "readers/debug_info.hpp"
#include "readers/debug_reader.hpp"
#include "readers/symbol_node.hpp"
#include "readers/type_records.hpp"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>

namespace {

using pefix::Bytes;

uint32_t le(const Bytes &b, size_t at, int width) {
  uint32_t v = 0;
  for (int i = width - 1; i >= 0; --i)
    v = v << 8 | b.at(at + i);
  return v;
}

void put_le(Bytes &b, size_t at, int width, uint32_t v) {
  for (int i = 0; i < width; ++i)
    b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}

// The parts of an OMF module the cross-check needs: each segment's bytes
// by name and the LINNUM contents by segment name.
struct Omf_Module {
  std::map<std::string, Bytes> segments;
  std::vector<std::pair<std::string, Bytes>> lines;
};

uint32_t omf_index(const Bytes &b, size_t &at) {
  uint32_t v = b.at(at++);
  if (v & 0x80)
    v = (v & 0x7F) << 8 | b.at(at++);
  return v;
}

Omf_Module read_omf(const Bytes &file) {
  Omf_Module m;
  std::vector<std::string> names{""};
  std::vector<std::string> segment_names{""};
  for (size_t at = 0; at + 3 <= file.size();) {
    uint8_t type = file[at];
    uint32_t length = le(file, at + 1, 2);
    Bytes body(file.begin() + at + 3, file.begin() + at + 3 + length - 1);
    at += 3 + length;
    size_t i = 0;
    switch (type) {
    case 0x96: // LNAMES
      while (i < body.size()) {
        uint8_t n = body[i];
        names.emplace_back(body.begin() + i + 1, body.begin() + i + 1 + n);
        i += 1 + n;
      }
      break;
    case 0x99: { // SEGDEF, 32-bit
      i = 1 + 4;
      uint32_t name = omf_index(body, i);
      segment_names.push_back(names.at(name));
      m.segments[names.at(name)].resize(le(body, 1, 4));
      break;
    }
    case 0xA1: { // LEDATA, 32-bit
      uint32_t segment = omf_index(body, i);
      uint32_t offset = le(body, i, 4);
      Bytes &to = m.segments[segment_names.at(segment)];
      std::copy(body.begin() + i + 4, body.end(), to.begin() + offset);
      break;
    }
    case 0x95: { // LINNUM, 32-bit
      omf_index(body, i);
      uint32_t segment = omf_index(body, i);
      m.lines.push_back({segment_names.at(segment), Bytes(body.begin() + i, body.end())});
      break;
    }
    default:
      break;
    }
  }
  return m;
}

std::string read_text(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

constexpr uint32_t kImageBase = 0x400000;
// The level the object's debug comment ("\x06HL") announces: type indices
// of 2 bytes big-endian up to 0x7FFF, else 4 with bit 31 set.
constexpr uint8_t kLevel = 6;
constexpr uint32_t kInt = 0x82; // the primitive index of a 4-byte signed integer

class HLL_Crosscheck : public Image_Fixture {
protected:
  // wcasm and backend -T O on the unit; the object and the listing.
  bool compile() {
    std::string bin = std::getenv("ORX_BIN_DIR");
    std::string source = std::getenv("ORX_SOURCE_DIR");
    std::string command = "cd '" + folder_.string() + "' && cp '" + source +
                          "/codegen/e2e/hll_unit.wca' u.txt && '" + bin + "/wcasm' u.txt u && '" +
                          bin + "/backend' -F u -S u.pli -T O -I 0 -O u.obj -A u.asm";
    if (std::system(command.c_str()) != 0)
      return false;
    std::string obj = read_text(path("u.obj"));
    module_ = read_omf(Bytes(obj.begin(), obj.end()));
    listing_ = read_text(path("u.asm"));
    return true;
  }

  // The symbol records with their selectors set as a linker sets them: the
  // code segment is section 1, the unit's data section 2. Offsets are
  // already those inside the segments.
  Bytes linked_symbols() const {
    Bytes s = module_.segments.at("$$SYMBOLS");
    for (size_t at = 0; at < s.size();) {
      uint32_t length = s[at];
      size_t head = 1;
      if (length & 0x80) {
        length = (s[at] & 0x7F) << 24 | s[at + 1] << 16 | s[at + 2] << 8 | s[at + 3];
        head = 4;
      }
      size_t r = at + head;
      if (s[r] == 0x11)
        put_le(s, r + 1, 2, 1);
      if (s[r] == 0x1E)
        put_le(s, r + 5, 2, 2);
      at = r + length;
    }
    return s;
  }

  // The LINNUM contents: the file names, then the code's table at the flat
  // address of section 1.
  Bytes linked_lines() const {
    Bytes out;
    for (const auto &[segment, contents] : module_.lines) {
      Bytes c = contents;
      if (segment == "CODE32") {
        put_le(c, 6, 2, 1);
        put_le(c, 8, 4, kImageBase + pefix::Image::rva_of(0));
      }
      out.insert(out.end(), c.begin(), c.end());
    }
    return out;
  }

  HLL_Reader *reader() {
    const Bytes &code = module_.segments.at("CODE32");
    pefix::Image image;
    image.sections.push_back({".text", pefix::code, 0, code});
    image.sections.push_back({".data", pefix::writable_data, 0, Bytes(0x10, 0)});
    image.entry_rva = pefix::Image::rva_of(0);
    std::vector<pefix::Subsection> items{
        {0x101, 1,
         pefix::hll_module(0, 0, kLevel, {{1, 0, static_cast<uint32_t>(code.size())}}, "u", true)},
        {0x103, 1, module_.segments.at("$$TYPES")},
        {0x104, 1, linked_symbols()},
        {0x109, 1, linked_lines()}};
    pefix::add_debug_content(image, 1, pefix::nb_data("NB04", pefix::Layout::hll, items));
    pefix::note_nb(image, image.raw_offset_of(1) + image.debug_rva - pefix::Image::rva_of(1),
                   "NB04", pefix::Layout::hll, items);
    Module_Image *module = open("u.exe", image);
    if (module == nullptr || module->debug_units().count() != 1)
      return nullptr;
    return static_cast<HLL_Reader *>(
        static_cast<Debug_Info *>(module->debug_units().at(0))->choose_reader());
  }

  // Frame offsets as the listing names them: "[ebp-030h];\tp" less the
  // member offset the unit uses there.
  std::set<int32_t> listed_offsets(const std::string &name, int32_t member) const {
    std::set<int32_t> out;
    // The memory operand may have a second operand after it.
    std::regex pattern("\\[ebp([+-])0?([0-9a-f]+)h\\](,[^;]*)?;\\s*" + name + "\\r?\\n");
    for (std::sregex_iterator i(listing_.begin(), listing_.end(), pattern), end; i != end; ++i) {
      int32_t value = static_cast<int32_t>(std::stoul((*i)[2].str(), nullptr, 16));
      out.insert(((*i)[1] == "-" ? -value : value) - member);
    }
    return out;
  }

  Omf_Module module_;
  std::string listing_;
};

template <class Record> Record *type_record(HLL_Reader *reader, const Type_Ref &ref) {
  Type_Record_Holder *holder = reader->type_at(ref.index);
  return holder == nullptr ? nullptr : static_cast<Record *>(holder->record());
}

uint32_t kind_of(Symbol_Node *node) {
  uint32_t kind;
  std::memcpy(&kind, node->record(), sizeof kind);
  return kind;
}

// "kind name" and, by kind, where it is, pre-order with two spaces a level.
void walk(Symbol_Node *node, int depth, std::vector<std::string> &out,
          std::map<std::string, void *> &records) {
  for (; node != nullptr; node = node->next_sibling()) {
    void *r = node->record();
    std::string line = std::string(2 * depth, ' ');
    switch (kind_of(node)) {
    case symbol_procedure: {
      auto *p = static_cast<Procedure_Record *>(r);
      line += std::string("proc ") + p->name + " " + std::to_string(p->segment) + ":" +
              std::to_string(p->offset);
      records[p->name] = r;
      break;
    }
    case symbol_block: {
      auto *b = static_cast<Block_Record *>(r);
      line += "block " + std::to_string(b->segment) + ":" + std::to_string(b->offset) + "+" +
              std::to_string(b->length);
      break;
    }
    case symbol_frame_variable: {
      auto *v = static_cast<Frame_Variable_Record *>(r);
      line += std::string("auto ") + v->name;
      records[v->name] = r;
      break;
    }
    case symbol_static_variable: {
      auto *v = static_cast<Static_Variable_Record *>(r);
      line += std::string("static ") + v->name + " " + std::to_string(v->segment) + ":" +
              std::to_string(v->offset);
      records[v->name] = r;
      break;
    }
    default:
      line += "kind " + std::to_string(kind_of(node));
    }
    out.push_back(line);
    walk(node->first_child(), depth + 1, out, records);
  }
}

TEST_F(HLL_Crosscheck, ReaderGivesBackTheUnitsTypesSymbolsAndLines) {
  ASSERT_TRUE(compile());
  HLL_Reader *r = reader();
  ASSERT_NE(r, nullptr);

  // Procedures: where their records say.
  std::vector<std::string> tree;
  std::map<std::string, void *> records;
  walk(r->global_symbols(), 0, tree, records);
  ASSERT_TRUE(records.count("calc") && records.count("main")) << ::testing::PrintToString(tree);
  auto *calc = static_cast<Procedure_Record *>(records["calc"]);
  auto *main = static_cast<Procedure_Record *>(records["main"]);
  EXPECT_GT(main->offset, calc->offset + calc->length - 1) << "calc ends before main";
  EXPECT_EQ(calc->prologue_length, 6u) << "push ebp; mov ebp,esp; sub esp,N";
  uint32_t calc_body = calc->offset + calc->prologue_length;
  uint32_t main_body = main->offset + main->prologue_length;

  // Lines: the first of each procedure where its body starts, the others
  // inside it.
  std::vector<std::string> lines;
  std::map<uint32_t, uint32_t> line_offsets;
  CUL_Pointer_List<Line_Record> &rows = r->line_records();
  for (uint32_t i = 0; i < rows.count(); ++i) {
    const Line_Record *l = rows.at(i);
    lines.push_back(l->source->file->file_name.str() + ":" + std::to_string(l->line) + "@" +
                    std::to_string(l->section->number));
    line_offsets[l->line] = l->offset;
    const Procedure_Record *owner = l->line < 10 ? calc : main;
    EXPECT_GE(l->offset, owner->offset + owner->prologue_length) << l->line;
    EXPECT_LT(l->offset, owner->offset + owner->length) << l->line;
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"u.pli:3@1", "u.pli:5@1", "u.pli:7@1", "u.pli:10@1",
                                             "u.pli:11@1"}));
  EXPECT_EQ(line_offsets[3], calc_body);
  EXPECT_EQ(line_offsets[10], main_body);

  // Scopes: each procedure's outer block from its body's start to the end
  // its record gives; calc's inner block around line 5 (it ends where line
  // 7 starts); the variables in the scopes that declare them.
  auto block = [](uint32_t from, uint32_t to) {
    return "block 1:" + std::to_string(from) + "+" + std::to_string(to - from);
  };
  EXPECT_EQ(tree, (std::vector<std::string>{
                      "proc calc 1:0",
                      "  " + block(calc_body, calc->offset + calc->body_length),
                      "    auto n",
                      "    auto p",
                      "    auto arr",
                      "    auto q",
                      "    " + block(line_offsets[5], line_offsets[7]),
                      "      auto c",
                      "proc main 1:" + std::to_string(main->offset),
                      "  " + block(main_body, main->offset + main->body_length),
                      "    auto k",
                      "static g 2:0",
                  }));

  // Frame offsets: those the code uses.
  for (auto [name, member] : std::vector<std::pair<std::string, int32_t>>{
           {"n", 0}, {"p", 4}, {"arr", 8}, {"q", 0}, {"c", 0}, {"k", 0}}) {
    auto *v = static_cast<Frame_Variable_Record *>(records.at(name));
    EXPECT_EQ(listed_offsets(name, member),
              std::set<int32_t>{static_cast<int32_t>(v->frame_offset)})
        << name;
  }

  // Types of the declarations.
  auto type_of = [&](const char *name) {
    return static_cast<Frame_Variable_Record *>(records.at(name))->type;
  };
  EXPECT_EQ(type_of("n").index, kInt);
  EXPECT_EQ(static_cast<Static_Variable_Record *>(records.at("g"))->type.index, kInt);

  auto *pt = type_record<Structure_Type>(r, type_of("p"));
  ASSERT_NE(pt, nullptr);
  EXPECT_EQ(pt->kind, uint32_t{type_structure});
  EXPECT_STREQ(pt->name, "pt");
  EXPECT_EQ(pt->byte_size, 8u);
  EXPECT_EQ(pt->member_count, 2u);
  auto *member_types = type_record<List_Type>(r, pt->member_type_list);
  auto *member_names = type_record<List_Type>(r, pt->member_name_list);
  ASSERT_TRUE(member_types != nullptr && member_names != nullptr);
  std::vector<std::string> members;
  auto *t = static_cast<Type_List_Element *>(member_types->first);
  for (auto *n = static_cast<Value_List_Element *>(member_names->first); n != nullptr;
       n = n->next, t = t != nullptr ? t->next : nullptr)
    members.push_back(std::string(n->name) + "@" + std::to_string(n->value.value) + ":" +
                      (t != nullptr ? std::to_string(t->type.index) : "-"));
  EXPECT_EQ(members, (std::vector<std::string>{"x@0:130", "y@4:130"}));

  auto *q = type_record<Pointer_Type>(r, type_of("q"));
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->kind, uint32_t{type_pointer});
  EXPECT_EQ(q->target_type.index, type_of("p").index) << "a pointer to p's structure";

  auto *arr = type_record<Array_Type>(r, type_of("arr"));
  ASSERT_NE(arr, nullptr);
  EXPECT_EQ(arr->kind, uint32_t{type_array});
  EXPECT_EQ(arr->byte_size, 40u);
  EXPECT_EQ(arr->element_type.index, kInt);

  auto *color = type_record<Enumeration_Type>(r, type_of("c"));
  ASSERT_NE(color, nullptr);
  EXPECT_EQ(color->kind, uint32_t{type_enumeration});
  EXPECT_STREQ(color->name, "color");
  EXPECT_EQ(color->low.value, 0u);
  EXPECT_EQ(color->high.value, 2u);
  auto *values = type_record<List_Type>(r, color->enumerator_list);
  ASSERT_NE(values, nullptr);
  std::vector<std::string> enumerators;
  for (auto *v = static_cast<Value_List_Element *>(values->first); v != nullptr; v = v->next)
    enumerators.push_back(std::string(v->name) + "=" + std::to_string(v->value.value));
  EXPECT_EQ(enumerators, (std::vector<std::string>{"red=0", "green=1", "blue=2"}));

  auto *myint = type_record<User_Type>(r, type_of("k"));
  ASSERT_NE(myint, nullptr);
  EXPECT_EQ(myint->kind, uint32_t{type_user_type});
  EXPECT_STREQ(myint->name, "myint");
  EXPECT_EQ(myint->target_type.index, kInt);

  for (auto [procedure, parameters] :
       std::vector<std::pair<Procedure_Record *, uint16_t>>{{calc, 1}, {main, 0}}) {
    auto *f = type_record<Procedure_Type>(r, procedure->type);
    ASSERT_NE(f, nullptr) << procedure->name;
    EXPECT_EQ(f->kind, uint32_t{type_function_type});
    EXPECT_EQ(f->parameter_count, parameters);
    EXPECT_EQ(f->return_type.index, kInt);
  }
}

} // namespace
