# Builds one i386 debuggee: the static ELF (EXEC at 0x08048000), its nm -n
# listing and its PE twin, and checks that the twin keeps the entry, the
# section addresses and the symbols.
get_filename_component(folder ${OUTPUT} DIRECTORY)
file(MAKE_DIRECTORY ${folder})

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${ARGN} failed: ${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

run(${GCC} -m32 -static -fno-pie -no-pie -O0 -g -pthread -Wl,-Ttext-segment=0x08048000
    -o ${OUTPUT} ${SOURCES})
run(${NM} -n ${OUTPUT})
file(WRITE ${OUTPUT}.nm "${out}")
run(${OBJCOPY} -O pei-i386 --strip-debug -R .comment --image-base 0x08048000
    --section-alignment 0x1000 --file-alignment 0x200 --subsystem console
    ${OUTPUT} ${OUTPUT}.exe)

# ImageBase + entry RVA = the ELF entry.
run(${READELF} -h ${OUTPUT})
string(REGEX MATCH "Entry point address: +0x([0-9a-f]+)" _ "${out}")
math(EXPR elf_entry "0x${CMAKE_MATCH_1}" OUTPUT_FORMAT HEXADECIMAL)
run(${OBJDUMP} -p ${OUTPUT}.exe)
string(REGEX MATCH "AddressOfEntryPoint[ \t]+([0-9a-fA-F]+)" _ "${out}")
set(rva ${CMAKE_MATCH_1})
string(REGEX MATCH "ImageBase[ \t]+([0-9a-fA-F]+)" _ "${out}")
math(EXPR pe_entry "0x${CMAKE_MATCH_1} + 0x${rva}" OUTPUT_FORMAT HEXADECIMAL)
if(NOT pe_entry STREQUAL elf_entry)
  message(FATAL_ERROR "${OUTPUT}.exe: entry ${pe_entry}, the ELF's is ${elf_entry}")
endif()

# Section addresses kept: every allocated ELF section with contents sits at
# the same address in the twin.
run(${OBJDUMP} -h ${OUTPUT}.exe)
set(pe_sections "${out}")
run(${READELF} -SW ${OUTPUT})
string(REGEX MATCHALL "\\] (\\.[A-Za-z0-9_.]+) +PROGBITS +([0-9a-f]+) [0-9a-f]+ [0-9a-f]+ [0-9a-f]+ [A-Z]*A"
       elf_sections "${out}")
foreach(line IN LISTS elf_sections)
  string(REGEX MATCH "\\] (\\.[A-Za-z0-9_.]+) +PROGBITS +([0-9a-f]+)" _ "${line}")
  set(section ${CMAKE_MATCH_1})
  set(address ${CMAKE_MATCH_2})
  if(NOT pe_sections MATCHES "${section} +[0-9a-f]+ +${address}")
    message(FATAL_ERROR "${OUTPUT}.exe: section ${section} is not at ${address}")
  endif()
endforeach()

# COFF symbols kept: main has the ELF's address.
run(${NM} ${OUTPUT}.exe)
set(pe_symbols "${out}")
file(READ ${OUTPUT}.nm elf_symbols)
string(REGEX MATCH "([0-9a-f]+) T main\n" _ "${elf_symbols}")
set(main_address "${CMAKE_MATCH_1}")
if(main_address STREQUAL "" OR NOT pe_symbols MATCHES "${main_address} T _?main\n")
  message(FATAL_ERROR "${OUTPUT}.exe: symbol main lost")
endif()
