// The unit's object writer: 54 operations in a fixed order.
#pragma once

#include <cstdint>

// Sets the interface through which the unit's sections, symbols, fixups and line numbers reach an
// object file without the caller knowing its format. Callers go through the global object_writer,
// while targets O and W get the OMF writer and targets S and L the ELF one. Sections are named by
// the number defineSection stores through its last argument, and later calls pass that number
// back. Destroying the writer finishes and writes the file, so calls that add content must come
// before that.
struct IlSymbol;
struct OutBuffer;
struct LineItem;

class OmfWriter;
class ElfWriter;

// The destructor counts as operation 0 and the rest follow in declaration order, which puts
// reserved49 at 49 and declareDebugSections at 53. An operation inserted higher up would shift
// those numbers, and as a pure virtual it would also have to be overridden in each concrete
// writer.
class ObjectWriter {
public:
  // 0: finishes and writes the object file.
  virtual ~ObjectWriter() = default;
  // Gives access to operations that exist only in one format, without a cast at the caller. Test
  // the answer for null before using it.
  virtual OmfWriter *asOmfWriter() = 0;
  virtual ElfWriter *asElfWriter() = 0;
  virtual void *asOtherWriter() = 0;
  // Lengths travel beside the text as 16-bit values, here and in the other name operations. A
  // longer count wraps silently at the call: 65541 arrives as 5.
  virtual void addComment(uint8_t verbatim, uint16_t length, const char *text) = 0;
  virtual int32_t addExport(IlSymbol *internal, uint32_t ordinal, uint16_t length,
                            const char *text) = 0;
  virtual void addNamePair(uint16_t length1, const char *name1, uint16_t length2,
                           const char *name2) = 0;
  virtual void addImport(IlSymbol *internal, uint32_t ordinal, uint16_t module_length,
                         const char *module, uint16_t entry_length, const char *entry) = 0;
  virtual void addWeakExternal(uint32_t weak, uint32_t fallback) = 0;
  virtual bool bytesWritten(uint8_t *position, OutBuffer *buffer) = 0;
  virtual void finishSection(int32_t section) = 0;
  virtual void emitSymbolData(uint32_t object_index, uint32_t offset, uint32_t unit_size,
                              uint32_t repeat, const uint8_t *data, uint8_t fixup_type,
                              IlSymbol *target) = 0;
  virtual void emitDataAt(int32_t section, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                          const uint8_t *data, uint8_t fixup_type, IlSymbol *target) = 0;
  virtual void emitReference(int32_t section, uint8_t *position, uint8_t fixup_type,
                             IlSymbol *target) = 0;
  virtual void emitSymbolFixup(IlSymbol *holder, uint8_t *position, uint8_t fixup_type,
                               IlSymbol *target) = 0;
  virtual uint32_t declareSymbol(uint8_t kind, IlSymbol *symbol) = 0;
  virtual uint32_t alignAndReserve(int32_t section, uint32_t alignment, uint32_t size) = 0;
  // The section number comes back through `section`, not as a result. `class_name` is a name
  // index, the kind of value nameIndex answers, not a text.
  virtual void defineSection(uint8_t kind, uint16_t name_length, const char *name,
                             uint32_t alignment, uint32_t class_name, int32_t *section) = 0;
  virtual void addPatch(int32_t section, uint32_t position, uint8_t kind, IlSymbol *target,
                        int32_t addend) = 0;
  virtual void addSymbolPatch(IlSymbol *holder, uint32_t position, uint8_t kind, IlSymbol *target,
                              int32_t addend) = 0;
  virtual void openSectionBuffer(int32_t section, uint32_t initial_size, OutBuffer **buffer) = 0;
  virtual void declareDataSegments(uint16_t prefix_length, const char *prefix) = 0;
  virtual void declareCodeSegment(uint16_t prefix_length, const char *prefix) = 0;
  virtual uint32_t sectionOffset(int32_t section) = 0;
  virtual uint32_t reservedEnd(int32_t section) = 0;
  virtual void setSectionOffset(int32_t section, uint32_t offset) = 0;
  virtual void raiseAlignment(int32_t section, uint32_t alignment) = 0;
  virtual void addDefaultLibrary(uint16_t length, const char *name) = 0;
  virtual void flushSection(int32_t section, bool patch_on_disk, bool force) = 0;
  virtual void discardTemporaryFiles() = 0;
  // For targets O and W the line numbers are handed over after this call, for S and L before it;
  // see emit_finish_unit.
  virtual void finishAllSections(bool include_section0) = 0;
  virtual void finishDataSections() = 0;
  virtual void beginObject(const char *object_name) = 0;
  virtual void beginLineNumbers() = 0;
  virtual void addLineNumbers(int32_t section, uint32_t line_count, LineItem *first,
                              LineItem *items, IlSymbol *procedure) = 0;
  virtual OutBuffer *sectionBuffer(int32_t section) = 0;
  virtual uint32_t procedureOffset() = 0;
  virtual uint32_t sectionAlignment(int32_t section) = 0;
  virtual void sectionClassName(int32_t section, uint16_t *length, const char **text) = 0;
  virtual void sectionName(int32_t section, uint16_t *length, const char **text) = 0;
  virtual int32_t sectionCount() = 0;
  virtual uint32_t nameIndex(uint16_t length, const char *name, bool search) = 0;
  virtual void setReservedEnd(int32_t section, uint32_t offset) = 0;
  virtual void markSectionUsed(int32_t section) = 0;
  virtual bool sectionUsed(int32_t section) = 0;
  virtual void declareSourceFile(int32_t file, uint16_t length, const char *name) = 0;
  virtual void setCurrentProcedure(uint32_t symbol_number) = 0;
  // Serves procedures whose code lies outside the shared code segment, such as communal ones,
  // which OMF puts in a record of their own.
  virtual OutBuffer *procedureBuffer(IlSymbol *procedure) = 0;
  virtual void writeObject() = 0;
  virtual void reserved49() = 0;
  virtual void reserved50() = 0;
  virtual void reserved51() = 0;
  virtual void reserved52() = 0;
  virtual void declareDebugSections() = 0;
};

// The process-wide writer reference (set by writer_create).
extern ObjectWriter *object_writer;
