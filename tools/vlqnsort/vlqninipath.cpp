// Points the registry value INIPATH of the sort library at an option file (or removes it).
// usage: vlqninipath [FILE]
#include <windows.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const char kUsage[] = "usage: vlqninipath [FILE]   points the sort's option file at FILE; without "
                      "FILE, forgets it\n";

int refuse(const char *what, const char *word) {
  std::fprintf(stderr, "vlqninipath: %s %s\n", what, word);
  std::fputs(kUsage, stderr);
  return 2;
}

} // namespace

int main(int argc, char **argv) {
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc > 2)
    return refuse("unexpected argument", argv[2]);
  // A file of a name that starts with "-" is given as ./-name.
  if (argc == 2 && argv[1][0] == '-')
    return refuse("unknown option", argv[1]);
  // The sort drops a value whose file is gone without a word: a file that cannot be read is
  // refused here, where the user can be told.
  if (argc == 2) {
    std::FILE *file = std::fopen(argv[1], "rb");
    if (file == nullptr) {
      std::fprintf(stderr, "vlqninipath: cannot open %s: %s\n", argv[1], std::strerror(errno));
      return 1;
    }
    std::fclose(file);
  }
  HKEY key = nullptr;
  if (RegCreateKeyExA(HKEY_CURRENT_USER, "Software\\ORX\\Velquin\\1.2.0", 0, nullptr, 0,
                      KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0) {
    std::fprintf(stderr, "vlqninipath: cannot open the registry key\n");
    return 1;
  }
  LONG rc = argc > 1
                ? RegSetValueExA(key, "INIPATH", 0, REG_SZ, reinterpret_cast<const BYTE *>(argv[1]),
                                 static_cast<DWORD>(std::strlen(argv[1]) + 1))
                : RegDeleteValueA(key, "INIPATH");
  RegCloseKey(key);
  // Forgetting a file that was never set leaves what was asked for.
  if (argc == 1 && rc == ERROR_FILE_NOT_FOUND)
    return 0;
  if (rc != 0) {
    std::fprintf(stderr, "vlqninipath: cannot %s the registry value INIPATH (error %ld)\n",
                 argc > 1 ? "set" : "remove", static_cast<long>(rc));
    return 1;
  }
  return 0;
}
