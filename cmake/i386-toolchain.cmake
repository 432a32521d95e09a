# The i386 tree: what compiled programs call (the PL/I run time and the helper
# routines), built with -m32 and tested under qemu-i386.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(CMAKE_C_COMPILER gcc)
set(CMAKE_CXX_COMPILER g++)
# Floating point in SSE registers, so that each float and double operation
# rounds to its type as on x86-64 (x87 registers keep extra precision);
# 64-bit file offsets. Generated code keeps the stack aligned to 4 bytes
# only, so functions realign it where their SSE data need 16.
set(CMAKE_C_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign -D_FILE_OFFSET_BITS=64")
set(CMAKE_CXX_FLAGS_INIT "-m32 -msse2 -mfpmath=sse -mstackrealign -D_FILE_OFFSET_BITS=64")
set(CMAKE_ASM_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
find_program(ORX_QEMU_I386 NAMES qemu-i386 REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORX_QEMU_I386})
set(ORX_I386 ON)
