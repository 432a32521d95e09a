/*
 * Opens a 32-bit x86 ELF executable or shared object and reads out its entry point, lowest load
 * address, allocated sections and defined symbols. open() drives the work in a fixed order: map
 * the file, start libelf on it, read headers, sections, DWARF and symbols. The headers come before
 * the sections because the section check uses the load address they give. Section contents are not
 * copied but pointed to, so they last only as long as the program object. The mapping also lets
 * pages already read be dropped during a long walk over the units.
 */
#include "elf_program.hpp"

#include "dwarf_entry.hpp"

#include <elf.h>
#include <fcntl.h>
#include <gelf.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>

namespace dbgtwin {

namespace {

// The static runs elf_version once, however often this is called. libelf needs that call before it
// will open anything.
bool libelf_ready() {
  static const bool ready = elf_version(EV_CURRENT) != EV_NONE;
  return ready;
}

} // namespace

bool is_i386_executable(const std::string &path) {
  std::ifstream file(path, std::ios::binary);
  unsigned char head[20] = {};
  if (!file.read(reinterpret_cast<char *>(head), sizeof head))
    return false;
  // The two bytes are joined low byte first, so 03 00 gives 3, ET_DYN. That is right only for
  // little-endian files, which the ELFDATA2LSB test below makes sure of. A file shorter than 20
  // bytes has already been turned down.
  uint16_t type = static_cast<uint16_t>(head[16] | head[17] << 8);
  uint16_t machine = static_cast<uint16_t>(head[18] | head[19] << 8);
  return std::memcmp(head, ELFMAG, SELFMAG) == 0 && head[EI_CLASS] == ELFCLASS32 &&
         head[EI_DATA] == ELFDATA2LSB && machine == EM_386 && (type == ET_EXEC || type == ET_DYN);
}

// Each failure sets the error and returns null, and the destructor then releases whatever was
// opened so far. Without dwarf_required, a file with no DWARF still opens, with dwarf_ left null.
std::unique_ptr<Elf_Program> Elf_Program::open(const std::string &path, std::string &error,
                                               bool dwarf_required) {
  std::unique_ptr<Elf_Program> program(new Elf_Program);
  if (!libelf_ready()) {
    error = "the ELF library cannot be used";
    return nullptr;
  }
  program->fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (program->fd_ < 0) {
    error = std::string("cannot be read: ") + std::strerror(errno);
    return nullptr;
  }
  // The file is mapped here, read-only, so that the pages read can be let go (forget_pages):
  // they are read again from the file when needed.
  struct stat status {};
  if (::fstat(program->fd_, &status) == 0 && S_ISREG(status.st_mode) && status.st_size > 0) {
    void *image = ::mmap(nullptr, static_cast<size_t>(status.st_size), PROT_READ, MAP_PRIVATE,
                         program->fd_, 0);
    if (image != MAP_FAILED) {
      program->image_ = image;
      program->image_size_ = static_cast<size_t>(status.st_size);
      program->elf_ = elf_memory(static_cast<char *>(image), program->image_size_);
    }
  }
  // Reached with no image when the file is not regular, is empty or could not be mapped. libelf
  // then reads through the descriptor, and forget_pages does nothing.
  if (program->image_ == nullptr)
    program->elf_ = elf_begin(program->fd_, ELF_C_READ_MMAP, nullptr);
  if (program->elf_ == nullptr || elf_kind(program->elf_) != ELF_K_ELF) {
    error = "is not an ELF file";
    return nullptr;
  }
  if (!program->read_headers(error) || !program->read_sections(error))
    return nullptr;
  program->dwarf_ = dwarf_begin_elf(program->elf_, DWARF_C_READ, nullptr);
  if (program->dwarf_ == nullptr && dwarf_required) {
    error = no_dwarf_text;
    return nullptr;
  }
  program->read_symbols();
  return program;
}

// The order matters: the DWARF handle reads through the ELF handle, which reads from the image, so
// each goes before what it rests on. elf_end does not unmap an image given to elf_memory.
Elf_Program::~Elf_Program() {
  if (dwarf_ != nullptr) {
    forget_abbreviations();
    dwarf_end(dwarf_);
  }
  if (elf_ != nullptr)
    elf_end(elf_);
  if (image_ != nullptr)
    ::munmap(image_, image_size_);
  if (fd_ >= 0)
    ::close(fd_);
}

// The mapping is private and never written, so dropping its pages loses nothing, and pointers into
// it stay valid.
void Elf_Program::forget_pages() const {
  if (image_ != nullptr)
    ::madvise(image_, image_size_, MADV_DONTNEED);
}

void Elf_Program::unit_read(uint64_t unit) const {
  constexpr uint64_t megabyte = uint64_t{1} << 20;
  // Pages are dropped once the position is a megabyte past the last drop, or behind it. With
  // forgotten_at_ at 0x100000, 0x1FFFFF returns here and 0x200000 drops. The first test also keeps
  // the unsigned subtraction from wrapping.
  if (unit >= forgotten_at_ && unit - forgotten_at_ < megabyte)
    return;
  forget_pages();
  forgotten_at_ = unit;
}

bool Elf_Program::read_headers(std::string &error) {
  GElf_Ehdr header;
  if (gelf_getclass(elf_) != ELFCLASS32 || gelf_getehdr(elf_, &header) == nullptr ||
      header.e_ident[EI_DATA] != ELFDATA2LSB || header.e_machine != EM_386 ||
      (header.e_type != ET_EXEC && header.e_type != ET_DYN)) {
    error = "is not an i386 ELF executable";
    return false;
  }
  entry_ = static_cast<uint32_t>(header.e_entry);
  size_t count = 0;
  if (elf_getphdrnum(elf_, &count) != 0) {
    error = "has no readable program headers";
    return false;
  }
  bool loaded = false;
  for (size_t i = 0; i < count; ++i) {
    GElf_Phdr segment;
    if (gelf_getphdr(elf_, static_cast<int>(i), &segment) == nullptr || segment.p_type != PT_LOAD)
      continue;
    // Rounded down to a 4 KiB page: 0x08048134 becomes 0x08048000.
    uint32_t start = static_cast<uint32_t>(segment.p_vaddr & ~uint64_t{0xFFF});
    lowest_load_ = loaded ? std::min(lowest_load_, start) : start;
    loaded = true;
  }
  if (!loaded) {
    error = "has no loaded segment";
    return false;
  }
  return true;
}

bool Elf_Program::read_sections(std::string &error) {
  size_t names = 0;
  if (elf_getshdrstrndx(elf_, &names) != 0) {
    error = "has no readable section names";
    return false;
  }
  for (Elf_Scn *section = elf_nextscn(elf_, nullptr); section != nullptr;
       section = elf_nextscn(elf_, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr)
      continue;
    // Thread-local templates overlap the sections after them; empty ones hold nothing.
    if ((header.sh_flags & SHF_ALLOC) == 0 || (header.sh_flags & SHF_TLS) != 0 ||
        header.sh_size == 0)
      continue;
    // The sum is 64-bit, so it cannot wrap for 32-bit fields: 0xFFFFF000 plus 0x1000 gives exactly
    // 0x100000000, which is still allowed.
    if (header.sh_addr + header.sh_size > 0x100000000ull || header.sh_addr < lowest_load_) {
      error = "has a section outside the 32-bit address space";
      return false;
    }
    Elf_Section out;
    const char *name = elf_strptr(elf_, names, header.sh_name);
    out.name = name == nullptr ? "" : name;
    out.address = static_cast<uint32_t>(header.sh_addr);
    out.size = static_cast<uint32_t>(header.sh_size);
    out.code = (header.sh_flags & SHF_EXECINSTR) != 0;
    out.writable = (header.sh_flags & SHF_WRITE) != 0;
    out.nobits = header.sh_type == SHT_NOBITS;
    if (!out.nobits) {
      Elf_Data *data = elf_rawdata(section, nullptr);
      if (data == nullptr || data->d_buf == nullptr || data->d_size != header.sh_size) {
        error = "has a section whose contents cannot be read";
        return false;
      }
      out.bytes = static_cast<const uint8_t *>(data->d_buf);
    }
    sections_.push_back(std::move(out));
  }
  // Being stable, the sort leaves sections at the same address in table order, so the earlier one
  // is kept below.
  std::stable_sort(
      sections_.begin(), sections_.end(),
      [](const Elf_Section &a, const Elf_Section &b) { return a.address < b.address; });
  // A section that overlaps the one before it cannot be a section of the twin.
  std::vector<Elf_Section> kept;
  // Each section is compared with the last one kept, not the last one seen. After one at 0x1000 of
  // size 0x200, a start of 0x1200 is kept and 0x11F0 dropped.
  for (Elf_Section &section : sections_)
    if (kept.empty() || section.address >= uint64_t{kept.back().address} + kept.back().size)
      kept.push_back(std::move(section));
  sections_ = std::move(kept);
  if (sections_.empty()) {
    error = "has no loaded sections";
    return false;
  }
  return true;
}

void Elf_Program::read_symbols() {
  // A stripped shared library keeps only its dynamic symbols: they name its
  // exported functions, as a debugger names them.
  read_symbols_of(SHT_SYMTAB);
  // The test is on symbols gathered, so a symbol table with no usable entry also leads to the
  // dynamic one.
  if (symbols_.empty())
    read_symbols_of(SHT_DYNSYM);
}

void Elf_Program::read_symbols_of(uint32_t table_type) {
  for (Elf_Scn *section = elf_nextscn(elf_, nullptr); section != nullptr;
       section = elf_nextscn(elf_, section)) {
    GElf_Shdr header;
    if (gelf_getshdr(section, &header) == nullptr || header.sh_type != table_type)
      continue;
    Elf_Data *data = elf_getdata(section, nullptr);
    if (data == nullptr || header.sh_entsize == 0)
      continue;
    size_t count = header.sh_size / header.sh_entsize;
    for (size_t i = 0; i < count; ++i) {
      GElf_Sym symbol;
      // Undefined symbols are imports with no address here, and reserved indexes such as SHN_ABS
      // name no real section.
      if (gelf_getsym(data, static_cast<int>(i), &symbol) == nullptr ||
          symbol.st_shndx == SHN_UNDEF || symbol.st_shndx >= SHN_LORESERVE)
        continue;
      int type = GELF_ST_TYPE(symbol.st_info);
      if (type != STT_FUNC && type != STT_GNU_IFUNC && type != STT_OBJECT)
        continue;
      const char *name = elf_strptr(elf_, header.sh_link, symbol.st_name);
      if (name == nullptr || *name == '\0')
        continue;
      Elf_Symbol out;
      out.name = name;
      out.address = static_cast<uint32_t>(symbol.st_value);
      out.size = static_cast<uint32_t>(symbol.st_size);
      out.function = type != STT_OBJECT;
      // Weak symbols count as global too.
      out.global = GELF_ST_BIND(symbol.st_info) != STB_LOCAL;
      symbols_.push_back(std::move(out));
    }
  }
}

} // namespace dbgtwin
