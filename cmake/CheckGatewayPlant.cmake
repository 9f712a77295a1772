# Checks that the compiler refuses one way of reaching the database past the gateway, planted in
# a file of its own (tests/gateway-plants). The plant is compiled twice with a business library's
# flags: once as the platform's own code sees the headers (without the business view), where it
# must compile, so that it is a real bypass and not a typing slip; and once as business code sees
# them, where it must fail with the error its "// Refused: " line names (a regular expression).
#
#   cmake -DCOMPILER=<c++> -DFLAGS=<flags> -DINCLUDES=<folders> -DIMPLICIT=<folders>
#         -DBUSINESS_VIEW=<build>/business-view -DPLANT=<plant.cpp> [-DSTAMP=<file>]
#         -P CheckGatewayPlant.cmake
#
# FLAGS, INCLUDES (the library's include folders) and IMPLICIT (the compiler's own, left out as
# the build leaves them out) are lists separated by '|'. STAMP, when given, is touched once the
# plant is refused (the build step's output).

cmake_minimum_required(VERSION 3.24)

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

function(compile_plant result includes)
  execute_process(COMMAND ${COMPILER} ${FLAGS} ${includes} -fsyntax-only ${PLANT}
                  RESULT_VARIABLE exitCode OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result}_exit ${exitCode} PARENT_SCOPE)
  set(${result}_output "${output}" PARENT_SCOPE)
endfunction()

compile_plant(own "${ownIncludes}")
if(NOT own_exit EQUAL 0)
  message(FATAL_ERROR "${PLANT} does not compile even where the platform's headers are seen, "
                      "so its refusal proves nothing:\n${own_output}")
endif()

compile_plant(business "-I${BUSINESS_VIEW};${ownIncludes}")
if(business_exit EQUAL 0)
  message(FATAL_ERROR "${PLANT} compiles as business code: the compiler lets it reach the database "
                      "past the gateway")
endif()
if(NOT business_output MATCHES "${refusal}")
  message(FATAL_ERROR "${PLANT} fails to compile as business code, but not with \"${refusal}\":\n"
                      "${business_output}")
endif()
message(STATUS "${PLANT}: refused (${CMAKE_MATCH_0})")
if(STAMP)
  file(TOUCH ${STAMP})
endif()
