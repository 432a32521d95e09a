// Template instantiation files: a header that declares templates gets a companion source file in
// the template-include directory that includes the header, its implementation file and what the
// instantiations depend on, and lists the instantiations a compilation needed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

class FeDriver;
class FeFile;

namespace orx::fe {

class FeClassType;
class FeDecl;
class FeStrBuf;

// Note that file FILE needs the function instantiation DECL stands for, or the class CLS.
void feRecordFunctionInstantiation(uint32_t file, FeDecl *decl);
void feRecordClassInstantiation(uint32_t file, FeClassType *cls);
// Puts a record of TEXT (taken over) at the front of FILE's instantiation records.
void feAddInstantiationRecord(uint32_t file, std::unique_ptr<char[]> text, int32_t bucket,
                              bool undeclared);

// Writes or updates the companion file of every file with instantiation records (a file is
// rewritten only when its content changes), then empties those files' instantiation,
// dependency and implementation-file lists.
void feWriteInstantiationFiles(FeDriver &driver);

// The companion file of HEADER: the directory setting ("tempinc" when none), the header's base
// name and ".cpp"; none while the template-include switch is off.
std::optional<std::string> feTempincFileName(FeDriver &driver, const std::string &header);
// The implementation file of HEADER: GIVEN (relative to the header's directory), or by default
// the header with the extension "c" when that file is readable.
std::optional<std::string> feImplementationFileName(FeDriver &driver, const std::string &header,
                                                    const char *given);
// PATH with its drive's substitute text and without "." and "dir\.." steps.
std::string feCanonicalPath(FeDriver &driver, std::string path);
// The "#pragma sourcedir" line of the primary source's directory.
void feWriteSourceDirLine(FeDriver &driver, FeFile &out);
// Creates the template-include directory (an existing one is no error).
void feMakeTempincDir(FeDriver &driver);

// The modification time of the file NAME; 0 when it cannot be had.
uint32_t feFileTime(FeDriver &driver, const char *name);
// Appends DIR and "\" to BUFFER when PATH is relative.
void feAppendDirIfRelative(FeDriver &driver, const char *path, FeStrBuf &buffer, const char *dir);

} // namespace orx::fe
