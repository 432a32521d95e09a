// The 32-bit OMF object module writer for targets O and W.
#pragma once

#include "objout/object_writer.h"

#include <cstdint>
#include <memory>

// The unit record: the largest record payload the head records must hold
// and the debug builder's unit value for the statistics comment.
struct OmfUnitRecord {
  uint32_t largest_record = 0;
  uint32_t unit_value = 0;
};

// Keeps its working data behind s_, so a change to State does not force the users of this header
// to recompile. The operations after declareDebugSections are not part of ObjectWriter; code
// holding only object_writer reaches them through asOmfWriter(), after checking for null.
class OmfWriter final : public ObjectWriter {
public:
  OmfWriter();
  // Defined out of line because destroying s_ needs the complete State, which this header only
  // declares. Deleting through an ObjectWriter pointer still arrives here, since the base
  // destructor is virtual.
  ~OmfWriter() override;
  // Destruction writes the object file, so a second writer over the same unit would write it
  // twice. Declaring the copy operations deleted also keeps the compiler from adding move
  // operations, so no writer is left with an empty s_.
  OmfWriter(const OmfWriter &) = delete;
  OmfWriter &operator=(const OmfWriter &) = delete;

  // Exactly one of the three queries answers non-null for this class, which is how a caller tells
  // an OMF writer from the others.
  OmfWriter *asOmfWriter() override { return this; }
  ElfWriter *asElfWriter() override { return nullptr; }
  void *asOtherWriter() override { return nullptr; }
  void addComment(uint8_t verbatim, uint16_t length, const char *text) override;
  int32_t addExport(IlSymbol *internal, uint32_t ordinal, uint16_t length,
                    const char *text) override;
  void addNamePair(uint16_t length1, const char *name1, uint16_t length2,
                   const char *name2) override;
  void addImport(IlSymbol *internal, uint32_t ordinal, uint16_t module_length, const char *module,
                 uint16_t entry_length, const char *entry) override;
  void addWeakExternal(uint32_t weak, uint32_t fallback) override;
  bool bytesWritten(uint8_t *position, OutBuffer *buffer) override;
  void finishSection(int32_t section) override;
  void emitSymbolData(uint32_t object_index, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                      const uint8_t *data, uint8_t fixup_type, IlSymbol *target) override;
  void emitDataAt(int32_t section, uint32_t offset, uint32_t unit_size, uint32_t repeat,
                  const uint8_t *data, uint8_t fixup_type, IlSymbol *target) override;
  void emitReference(int32_t section, uint8_t *position, uint8_t fixup_type,
                     IlSymbol *target) override;
  // Takes the symbol that holds the field where emitReference takes a section number; this suits a
  // communal procedure, whose code sits in its own record and not in a numbered code segment.
  void emitSymbolFixup(IlSymbol *holder, uint8_t *position, uint8_t fixup_type,
                       IlSymbol *target) override;
  uint32_t declareSymbol(uint8_t kind, IlSymbol *symbol) override;
  uint32_t alignAndReserve(int32_t section, uint32_t alignment, uint32_t size) override;
  void defineSection(uint8_t kind, uint16_t name_length, const char *name, uint32_t alignment,
                     uint32_t class_name, int32_t *section) override;
  void addPatch(int32_t section, uint32_t position, uint8_t kind, IlSymbol *target,
                int32_t addend) override;
  void addSymbolPatch(IlSymbol *holder, uint32_t position, uint8_t kind, IlSymbol *target,
                      int32_t addend) override;
  void openSectionBuffer(int32_t section, uint32_t initial_size, OutBuffer **buffer) override;
  void declareDataSegments(uint16_t prefix_length, const char *prefix) override;
  void declareCodeSegment(uint16_t prefix_length, const char *prefix) override;
  uint32_t sectionOffset(int32_t section) override;
  uint32_t reservedEnd(int32_t section) override;
  void setSectionOffset(int32_t section, uint32_t offset) override;
  void raiseAlignment(int32_t section, uint32_t alignment) override;
  void addDefaultLibrary(uint16_t length, const char *name) override;
  void flushSection(int32_t section, bool patch_on_disk, bool force) override;
  void discardTemporaryFiles() override;
  // Must run before the line numbers are added for this format, the reverse of the ELF order.
  void finishAllSections(bool include_section0) override;
  void finishDataSections() override;
  void beginObject(const char *object_name) override;
  void beginLineNumbers() override;
  // `procedure` names the owner when the lines belong to a procedure with a record of its own.
  // emit_lines.h keeps one chain per code range, so a unit can need several calls.
  void addLineNumbers(int32_t section, uint32_t line_count, LineItem *first, LineItem *items,
                      IlSymbol *procedure) override;
  OutBuffer *sectionBuffer(int32_t section) override;
  uint32_t procedureOffset() override;
  uint32_t sectionAlignment(int32_t section) override;
  void sectionClassName(int32_t section, uint16_t *length, const char **text) override;
  void sectionName(int32_t section, uint16_t *length, const char **text) override;
  int32_t sectionCount() override;
  uint32_t nameIndex(uint16_t length, const char *name, bool search) override;
  void setReservedEnd(int32_t section, uint32_t offset) override;
  void markSectionUsed(int32_t section) override;
  bool sectionUsed(int32_t section) override;
  void declareSourceFile(int32_t file, uint16_t length, const char *name) override;
  void setCurrentProcedure(uint32_t symbol_number) override;
  OutBuffer *procedureBuffer(IlSymbol *procedure) override;
  void writeObject() override;
  // The empty bodies are required: the base declares these operations pure, and without an
  // override the class would be abstract and could not be created.
  void reserved49() override {}
  void reserved50() override {}
  void reserved51() override {}
  void reserved52() override {}
  // Does nothing for OMF, so a caller cannot rely on it to bring "$$TYPES" or "$$SYMBOLS" into
  // being.
  void declareDebugSections() override {}

  // What a fixup of `type` to `target` adds into its field now: the offset
  // of a placed target of this module (the linker adds its segment's place).
  int32_t fieldAddend(uint8_t type, const IlSymbol *target);

  // Unit options that reach the writer at once (unit option bit 0x200).
  void setUnitOption();
  bool unitOption() const;
  // Answers a reference that can be written through, so callers update the record in place and
  // need no setter.
  OmfUnitRecord &unitRecord();

  // Public so that helper functions outside the class can name the type; the object itself stays
  // reachable only through the private s_.
  struct State;

private:
  // Sole owner of the state, which is released when the writer is destroyed, after the
  // destructor's body has run.
  std::unique_ptr<State> s_;
};
