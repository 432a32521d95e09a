// Texts of the system's error codes.
#include "message_catalog.h"

#include "win32/file.h"

namespace win32 {

// Maps a system error code to a fixed English sentence by searching a constant table from the top.
// The result is a raw message text, not a finished one: find_text in the message formatter adds
// the closing CR LF, and expand then treats any '%' in it as an escape or insert. The table is
// constant and each caller gets its own string, so the function needs no lock and leaves the last
// error alone.
std::optional<std::string> system_message(DWORD code) {
  // Both fields are plain constants, so the table needs no cleanup. The text must point to storage
  // that lasts as long as the process, as string literals do.
  struct Entry {
    DWORD code;
    const char *text;
  };
  // To add a code, write its sentence without a line end, or the finished message would end in
  // two. Write a literal percent sign as "%%", because the text is still expanded. The order of
  // the rows matters only if two constants share a value: the upper row then wins. The text for
  // ERROR_MR_MID_NOT_FOUND has inserts %1 and %2, so formatting it without arguments fails with
  // ERROR_INVALID_PARAMETER unless FORMAT_MESSAGE_IGNORE_INSERTS is set.
  static const Entry entries[] = {
      {ERROR_SUCCESS, "The operation completed successfully."},
      {ERROR_INVALID_FUNCTION, "Incorrect function."},
      {ERROR_FILE_NOT_FOUND, "The file was not found."},
      {ERROR_PATH_NOT_FOUND, "The path was not found."},
      {ERROR_TOO_MANY_OPEN_FILES, "Too many files are open."},
      {ERROR_ACCESS_DENIED, "Access is denied."},
      {ERROR_INVALID_HANDLE, "The handle is not valid."},
      {ERROR_NOT_ENOUGH_MEMORY, "There is not enough memory for this command."},
      {ERROR_INVALID_DATA, "The data is not valid."},
      {ERROR_OUTOFMEMORY, "There is not enough storage for this operation."},
      {ERROR_INVALID_DRIVE, "The drive was not found."},
      {ERROR_NO_MORE_FILES, "There are no more files."},
      {ERROR_WRITE_PROTECT, "The medium is write-protected."},
      {ERROR_NOT_READY, "The device is not ready."},
      {ERROR_SHARING_VIOLATION, "The file is in use by another opener."},
      {ERROR_LOCK_VIOLATION, "A part of the file is locked by another opener."},
      {ERROR_HANDLE_EOF, "The end of the file was reached."},
      {ERROR_NOT_SUPPORTED, "The request is not supported."},
      {ERROR_FILE_EXISTS, "The file exists."},
      {ERROR_CANNOT_MAKE, "The directory or file cannot be created."},
      {ERROR_INVALID_PARAMETER, "The parameter is not valid."},
      {ERROR_BUFFER_OVERFLOW, "The file name is too long."},
      {ERROR_BROKEN_PIPE, "The pipe has been ended."},
      {ERROR_DISK_FULL, "There is not enough space on the disk."},
      {ERROR_CALL_NOT_IMPLEMENTED,
       "This function is not supported on this system."},
      {ERROR_INSUFFICIENT_BUFFER, "The data area passed is too small."},
      {ERROR_INVALID_NAME,
       "The file name, directory name or volume label syntax is not valid."},
      {ERROR_MOD_NOT_FOUND, "The module was not found."},
      {ERROR_PROC_NOT_FOUND, "The procedure was not found."},
      {ERROR_NEGATIVE_SEEK,
       "A position before the start of the file was requested."},
      {ERROR_DIR_NOT_EMPTY, "The directory is not empty."},
      {ERROR_BAD_PATHNAME, "The path is not valid."},
      {ERROR_BUSY, "The resource is in use."},
      {ERROR_ALREADY_EXISTS, "The file already exists."},
      {ERROR_BAD_EXE_FORMAT,
       "The file is not a program or library for this system."},
      {ERROR_ENVVAR_NOT_FOUND, "The environment variable was not found."},
      {ERROR_FILENAME_EXCED_RANGE, "The file name is too long."},
      {ERROR_NO_DATA, "The pipe is being closed."},
      {ERROR_MORE_DATA, "More data is available."},
      {ERROR_NO_MORE_ITEMS, "There are no more items."},
      {ERROR_DIRECTORY, "The directory name is not valid."},
      {ERROR_NOT_OWNER, "The caller does not own the mutex."},
      {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore."},
      {ERROR_PARTIAL_COPY, "Only part of a memory request was completed."},
      {ERROR_MR_MID_NOT_FOUND,
       "The message number %1 was not found in the message file for %2."},
      {ERROR_INVALID_ADDRESS, "The address is not valid."},
      {ERROR_ARITHMETIC_OVERFLOW, "An arithmetic result exceeded 32 bits."},
      {ERROR_OPERATION_ABORTED, "The operation was ended before it completed."},
      {ERROR_NOACCESS, "The memory location is not accessible."},
      {ERROR_INVALID_FLAGS, "The flags are not valid."},
      {ERROR_BADKEY, "The registry key is not valid."},
      {ERROR_CANTOPEN, "The registry key could not be opened."},
      {ERROR_CANTREAD, "The registry key could not be read."},
      {ERROR_CANTWRITE, "The registry key could not be written."},
      {ERROR_KEY_DELETED, "The registry key has been deleted."},
      {ERROR_DLL_INIT_FAILED, "The initialization of a library failed."},
      {ERROR_NO_UNICODE_TRANSLATION,
       "A character has no counterpart in the target code page."},
      {ERROR_INVALID_WINDOW_HANDLE, "The window handle is not valid."},
      {ERROR_TIMEOUT, "The operation timed out."},
      {ERROR_RESOURCE_TYPE_NOT_FOUND, "The module holds no messages."},
  };
  // A linear search is enough for a table of this size. Code 0 is found like any other, so success
  // has a text too.
  for (const Entry &entry : entries)
    if (entry.code == code)
      return std::string(entry.text);
  // An unlisted code is no text rather than an empty one; find_text then reports
  // ERROR_MR_MID_NOT_FOUND instead of returning a bare line end.
  return std::nullopt;
}

} // namespace win32
