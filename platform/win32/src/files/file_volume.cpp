// The old existence test and volume information.
#include "files/path_resolve.h"

#include "win32/file.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace win32 {
namespace {

// Undoes the octal escapes of /proc/self/mountinfo ("\040" for a blank).
std::string unescape(const std::string &text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // A backslash counts as an escape only when at least three characters follow it: "\040" gives
    // 0 * 64 + 4 * 8 + 0 = 32, a blank. A shorter tail is copied as it stands.
    if (text[i] == '\\' && i + 3 < text.size()) {
      out += static_cast<char>((text[i + 1] - '0') * 64 +
                               (text[i + 2] - '0') * 8 + (text[i + 3] - '0'));
      i += 3;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The file-system type of the mount holding PATH (the longest mount point
// that is a prefix of it).
std::string filesystem_type(const std::string &path) {
  std::ifstream mounts("/proc/self/mountinfo");
  std::string line, best_type;
  size_t best_length = 0;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string id, parent, device, root, mount_point, field;
    fields >> id >> parent >> device >> root >> mount_point;
    // The optional fields vary in number from mount to mount, so everything up to the lone "-" is
    // skipped; the type is the field right after it.
    while (fields >> field && field != "-") {
    }
    std::string type;
    fields >> type;
    mount_point = unescape(mount_point);
    // The prefix must end at a component boundary, or a mount on "/home" would claim "/homework".
    // The root is a case of its own because its name already ends in the separator.
    const bool prefix =
        path.compare(0, mount_point.size(), mount_point) == 0 &&
        (mount_point == "/" || path.size() == mount_point.size() ||
         path[mount_point.size()] == '/');
    // With >= the later of two mounts on the same point wins, which is the one that covers the
    // other.
    if (prefix && mount_point.size() >= best_length) {
      best_length = mount_point.size();
      best_type = type;
    }
  }
  return best_type;
}

} // namespace
} // namespace win32

namespace win32 {
bool drive_label(char letter, std::string &label);
} // namespace win32

using namespace win32;

// An existence test only: success returns 1, which is no open descriptor, so there is nothing to
// close.
extern "C" HFILE OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style) {
  if (info != nullptr)
    std::memset(info, 0, sizeof *info);
  if (style != OF_EXIST) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return HFILE_ERROR;
  }
  std::string path;
  struct stat st {};
  const bool usable = resolve_name(name, path);
  const bool found = usable && ::stat(path.c_str(), &st) == 0;
  // The stat succeeded and left no error to report, so a folder sets its own; error_from_errno
  // turns it into ERROR_ACCESS_DENIED.
  if (found && S_ISDIR(st.st_mode))
    errno = EACCES;
  if (!found || S_ISDIR(st.st_mode)) {
    // When resolve_name refused the name it has already set the last error, and errno says nothing
    // about it.
    const DWORD error = usable ? error_from_errno(errno, path) : GetLastError();
    if (info != nullptr) {
      info->cBytes = sizeof *info;
      info->nErrCode = static_cast<WORD>(error);
    }
    SetLastError(error);
    return HFILE_ERROR;
  }
  const std::string full = make_absolute(path);
  if (info != nullptr) {
    info->cBytes = sizeof *info;
    info->fFixedDisk = 1;
    // A path too long for the field is left out without failing the call; szPathName then stays
    // empty from the memset above.
    if (full.size() < OFS_MAXPATHNAME)
      std::memcpy(info->szPathName, full.c_str(), full.size() + 1);
  }
  return 1;
}

extern "C" BOOL GetVolumeInformationA(LPCSTR root, LPSTR volume_name,
                                      DWORD volume_size, LPDWORD serial,
                                      LPDWORD max_component, LPDWORD fs_flags,
                                      LPSTR fs_name, DWORD fs_size) {
  if (root != nullptr && has_drive_prefix(root) && drive_without_medium(root[0])) {
    SetLastError(ERROR_NOT_READY);
    return FALSE;
  }
  std::string path =
      root != nullptr ? resolve_case(to_posix(root)) : current_directory();
  path = make_absolute(path.empty() ? "." : path);
  if (path.size() > 1 && path.back() == '/')
    path.pop_back();
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return FALSE;
  }
  const std::string type = filesystem_type(path);
  // The file-system type stands in for the label. Only a bare drive root such as "D:" or "D:\"
  // asks drive_label for a better one.
  std::string label = type;
  if (root != nullptr && root[0] != '\0' && root[1] == ':' &&
      (root[2] == '\0' || ((root[2] == '\\' || root[2] == '/') && root[3] == '\0')))
    drive_label(root[0], label);
  // Both sizes are checked before either copy, so a failure leaves both buffers untouched. The
  // terminator counts: "ext4" needs a size of 5.
  if ((volume_name != nullptr && label.size() + 1 > volume_size) ||
      (fs_name != nullptr && type.size() + 1 > fs_size)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  if (volume_name != nullptr)
    std::memcpy(volume_name, label.c_str(), label.size() + 1);
  if (fs_name != nullptr)
    std::memcpy(fs_name, type.c_str(), type.size() + 1);
  if (serial != nullptr)
    *serial = static_cast<DWORD>(st.st_dev);
  if (max_component != nullptr)
    *max_component = 255;
  if (fs_flags != nullptr)
    *fs_flags = FILE_CASE_SENSITIVE_SEARCH | FILE_CASE_PRESERVED_NAMES;
  return TRUE;
}
