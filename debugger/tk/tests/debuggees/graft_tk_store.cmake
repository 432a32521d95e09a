# Gives tk_store's PE twin the debug data gcc's twin lacks: one HLL unit with
# procedure records and publics for main and written, at the addresses nm
# gives them, grafted at the twin's .nbhead section. Writes FOLDER/tk_store
# (the ELF, run under qemu) and FOLDER/tk_store.exe (the grafted twin).
file(MAKE_DIRECTORY ${FOLDER})

# Runs a tool; its output in out, a failure ends the script.
macro(run)
  execute_process(COMMAND ${ARGN} OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
endmacro()

# The twin's code section: its 1-based number and address.
run(${OBJDUMP} -h ${ELF}.exe)
string(REGEX MATCH "\n +([0-9]+) \\.text +[0-9a-f]+ +([0-9a-f]+)" _ "${out}")
if(CMAKE_MATCH_1 STREQUAL "")
  message(FATAL_ERROR "${ELF}.exe has no .text")
endif()
math(EXPR text_number "${CMAKE_MATCH_1} + 1")
set(text_address ${CMAKE_MATCH_2})

run(${NM} -S ${ELF})
set(description "nb graft NB04 hll\n")
set(ranges)
set(records)
foreach(name written main)
  string(REGEX MATCH "(^|\n)([0-9a-f]+) ([0-9a-f]+) T ${name}\n" _ "${out}")
  if(CMAKE_MATCH_2 STREQUAL "")
    message(FATAL_ERROR "nm -S ${ELF} lists no ${name}")
  endif()
  math(EXPR offset "0x${CMAKE_MATCH_2} - 0x${text_address}" OUTPUT_FORMAT HEXADECIMAL)
  math(EXPR size "0x${CMAKE_MATCH_3}" OUTPUT_FORMAT HEXADECIMAL)
  list(APPEND ranges "${text_number}:${offset}:${size}")
  string(APPEND records "proc 1 ${offset} ${size} ${name}\npublic 1 ${offset} ${text_number} ${name}\n")
endforeach()
list(JOIN ranges " " ranges)
string(APPEND description "module 1 tk_store.c ${ranges}\n${records}")
file(WRITE ${FOLDER}/tk_store.txt "${description}")

file(COPY_FILE ${ELF} ${FOLDER}/tk_store)
run(${PEFIX} graft-section ${ELF}.exe .nbhead ${FOLDER}/tk_store.txt ${FOLDER}/tk_store.exe)
