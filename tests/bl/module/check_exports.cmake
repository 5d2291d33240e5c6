# Checks that a framework module exports exactly oxaGetObjectFactory and oxaCanUnloadModule
# in its dynamic symbol table.
# Usage: cmake -DNM=<nm> -DMODULE=<path> -P check_exports.cmake
execute_process(COMMAND ${NM} -D --defined-only ${MODULE}
                OUTPUT_VARIABLE listing RESULT_VARIABLE result ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${NM} failed on ${MODULE}: ${errors}")
endif()
string(REGEX MATCHALL "[^\n]+" lines "${listing}")
set(names "")
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^[0-9a-fA-F]* *[A-Za-z] +" "" name "${line}")
  list(APPEND names "${name}")
endforeach()
list(SORT names)
if(NOT names STREQUAL "oxaCanUnloadModule;oxaGetObjectFactory")
  message(FATAL_ERROR "${MODULE} exports: ${names}")
endif()
message(STATUS "${MODULE} exports exactly: ${names}")
