/* Exports one __stdcall function that doubles its argument and one of default convention that
   returns 7. */
__declspec(dllexport) int __stdcall baz(int x) { return x * 2; }
__declspec(dllexport) int plain(void) { return 7; }
