# Checks that the business libraries call no function of SQLite (and no dlsym), however declared
# (cmake/BusinessSymbols.cmake): the compiler refuses what the headers business code sees do not
# declare, but not a function declared by hand.
#
#   cmake -DNM=<nm> -DLIBRARIES=<archive>|... -DSTAMP=<file> -P CheckBusinessSymbols.cmake

cmake_minimum_required(VERSION 3.24)
include(${CMAKE_CURRENT_LIST_DIR}/BusinessSymbols.cmake)

string(REPLACE "|" ";" LIBRARIES "${LIBRARIES}")
set(report)
foreach(library IN LISTS LIBRARIES)
  business_symbols_refused(${NM} ${library} refused)
  list(APPEND report ${refused})
endforeach()
if(report)
  list(JOIN report "\n" report)
  message(FATAL_ERROR "Business code that calls SQLite past the database gateway:\n${report}")
endif()
message(STATUS "The business libraries call no function of SQLite")
file(TOUCH ${STAMP})
