/* Exports a __stdcall function of two ints; main calls it and returns 3. */
__declspec(dllexport) int __stdcall bar(int a, int b) { return a + b; }
int main(void) { return bar(1, 2); }
