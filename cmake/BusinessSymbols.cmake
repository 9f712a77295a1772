# What the compiler cannot refuse in business code, since no header it sees declares it: a call of
# SQLite's own functions (`sqlite3_exec`, declared by hand), or of dlsym, which would find them.
# Such a call leaves an undefined reference in the business object; business_symbols_refused reads
# the object's undefined symbols with nm and names each such call (empty when there is none).
# Included by CheckBusinessSymbols.cmake and CheckGatewayPlant.cmake.

function(business_symbols_refused nm file result)
  execute_process(COMMAND ${nm} --undefined-only --portability ${file}
                  RESULT_VARIABLE exitCode OUTPUT_VARIABLE listing ERROR_VARIABLE errors)
  if(NOT exitCode EQUAL 0)
    message(FATAL_ERROR "${nm} cannot read ${file}:\n${errors}")
  endif()
  string(REGEX MATCHALL "(^|\n)(sqlite3_[A-Za-z0-9_]*|dlv?sym) U" calls "${listing}")
  set(refused)
  foreach(call IN LISTS calls)
    string(REGEX REPLACE "^\n?([^ ]+) U$" "\\1" symbol "${call}")
    list(APPEND refused "${file}: calls ${symbol}, past the database gateway")
  endforeach()
  list(REMOVE_DUPLICATES refused)
  set(${result} "${refused}" PARENT_SCOPE)
endfunction()
