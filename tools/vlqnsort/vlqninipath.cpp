// Points the registry value INIPATH of the sort library at an option file (or removes it).
// usage: vlqninipath [FILE]
#include <windows.h>

#include <cstdio>
#include <cstring>

int main(int argc, char **argv) {
  if (argc > 2 || (argc == 2 && std::strcmp(argv[1], "--help") == 0)) {
    std::printf("usage: vlqninipath [FILE]   points the sort's option file at FILE; without "
                "FILE, forgets it\n");
    return argc > 2 ? 2 : 0;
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
  return rc == 0 ? 0 : 1;
}
