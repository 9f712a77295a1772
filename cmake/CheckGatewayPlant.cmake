# Checks that the build refuses one way of reaching the database past the gateway, planted in a
# file of its own (tests/gateway-plants). The plant is compiled twice with a business library's
# flags: once as the platform's own code sees the headers (without the business view), where it
# must compile, so that it is a real bypass and not a typing slip; and once as business code sees
# them, where it must fail with the error its "// Refused: " line names (a regular expression).
# A plant that compiles there (a call of SQLite declared by hand) must be refused, with that error,
# by the check of the business libraries' symbols (cmake/BusinessSymbols.cmake) on its object.
#
#   cmake -DCOMPILER=<c++> -DFLAGS=<flags> -DINCLUDES=<folders> -DIMPLICIT=<folders> -DNM=<nm>
#         -DBUSINESS_VIEW=<build>/business-view -DPLANT=<plant.cpp> -DOBJECT=<plant.o>
#         [-DSTAMP=<file>] -P CheckGatewayPlant.cmake
#
# FLAGS, INCLUDES (the library's include folders) and IMPLICIT (the compiler's own, left out as
# the build leaves them out) are lists separated by '|'. STAMP, when given, is touched once the
# plant is refused (the build step's output).

cmake_minimum_required(VERSION 3.24)
include(${CMAKE_CURRENT_LIST_DIR}/BusinessSymbols.cmake)

file(STRINGS ${PLANT} refusal REGEX "^// Refused: ")
if(NOT refusal)
  message(FATAL_ERROR "${PLANT}: no \"// Refused: \" line names the error the compiler must give")
endif()
string(REGEX REPLACE "^// Refused: " "" refusal "${refusal}")

string(REPLACE "|" ";" FLAGS "${FLAGS}")
string(REPLACE "|" ";" ownIncludes "${INCLUDES}")
string(REPLACE "|" ";" implicitIncludes "${IMPLICIT}")
list(REMOVE_DUPLICATES ownIncludes)
list(REMOVE_ITEM ownIncludes ${BUSINESS_VIEW} ${implicitIncludes})
list(TRANSFORM ownIncludes PREPEND -I)

# Compiles the plant with `includes` and `output` (-fsyntax-only, or -c and the object's path).
function(compile_plant result includes output)
  execute_process(COMMAND ${COMPILER} ${FLAGS} ${includes} ${output} ${PLANT}
                  RESULT_VARIABLE exitCode OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result}_exit ${exitCode} PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

compile_plant(own "${ownIncludes}" -fsyntax-only)
if(NOT own_exit EQUAL 0)
  message(FATAL_ERROR "${PLANT} does not compile even where the platform's headers are seen, "
                      "so its refusal proves nothing:\n${own_output}")
endif()

compile_plant(business "-I${BUSINESS_VIEW};${ownIncludes}" "-c;-o;${OBJECT}")
if(business_exit EQUAL 0)
  business_symbols_refused(${NM} ${OBJECT} business_output)
  file(REMOVE ${OBJECT})
  if(NOT business_output)
    message(FATAL_ERROR "${PLANT} compiles as business code and calls nothing the check of business "
                        "symbols refuses: the build lets it reach the database past the gateway")
  endif()
endif()
if(NOT business_output MATCHES "${refusal}")
  message(FATAL_ERROR "${PLANT} is refused as business code, but not with \"${refusal}\":\n"
                      "${business_output}")
endif()
message(STATUS "${PLANT}: refused (${CMAKE_MATCH_0})")
if(STAMP)
  file(TOUCH ${STAMP})
endif()
