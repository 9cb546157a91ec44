# Runs a generator of a committed file into a scratch directory and compares what it wrote with
# the committed file, byte for byte.
#
#   cmake "-DGENERATOR=<command;args...>" -DCOMMITTED=<file> -DWORK=<scratch dir>
#         -P ReproduceFile.cmake
# The generator's last argument is the path it writes; the script appends it.

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
get_filename_component(name ${COMMITTED} NAME)
execute_process(COMMAND ${GENERATOR} ${WORK}/${name} RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "the generator failed (${status}): ${err}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/${name} ${COMMITTED}
                RESULT_VARIABLE differ)
if(NOT differ EQUAL 0)
  message(FATAL_ERROR "the generator's ${name} differs from the committed ${COMMITTED}")
endif()
file(REMOVE_RECURSE ${WORK})
