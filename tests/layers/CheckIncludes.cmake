# Compiles a one-line source that includes one header, with exactly the include path of one
# layer's target, for each header named: every header of ALLOWED must compile and every header of
# FORBIDDEN must fail to be found. So a wrong arrow between the layers fails the build, and an
# include path that grew too wide fails this test.
#
#   cmake -DCXX=<compiler> -DINCLUDES_FILE=<file setting INCLUDES> -DWORK=<dir>
#         "-DALLOWED=<header;...>" "-DFORBIDDEN=<header;...>" -P CheckIncludes.cmake

cmake_minimum_required(VERSION 3.25)
include(${INCLUDES_FILE})
set(flags -std=c++20 -fsyntax-only)
foreach(dir IN LISTS INCLUDES)
  list(APPEND flags -I${dir})
endforeach()
file(MAKE_DIRECTORY ${WORK})

set(failures "")
foreach(kind ALLOWED FORBIDDEN)
  foreach(header IN LISTS ${kind})
    string(MAKE_C_IDENTIFIER "${header}" stem)
    set(source ${WORK}/${kind}_${stem}.cpp)
    file(WRITE ${source} "#include \"${header}\"\n")
    execute_process(COMMAND ${CXX} ${flags} ${source} RESULT_VARIABLE status OUTPUT_VARIABLE out
                    ERROR_VARIABLE err)
    if(kind STREQUAL "ALLOWED" AND NOT status EQUAL 0)
      string(APPEND failures "\"${header}\" should compile and does not:\n${err}\n")
    elseif(kind STREQUAL "FORBIDDEN")
      if(status EQUAL 0)
        string(APPEND failures "\"${header}\" should not be reachable and compiles\n")
      elseif(NOT err MATCHES "${header}: No such file")
        string(APPEND failures "\"${header}\" fails for another reason than its absence:\n${err}\n")
      endif()
    endif()
  endforeach()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
