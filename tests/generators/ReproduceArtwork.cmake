# Runs the artwork generator (tools/gen_artwork.sh, which writes the editor's images into the
# resources/ folder beside its own tools/ folder) in a scratch copy of tools/ and resources/ whose
# images have been deleted, and compares every committed image with the one it drew, byte for
# byte. The font and everything else the generator reads stay in the copy.
#
#   cmake -DSOURCE=<source dir> -DWORK=<scratch dir> -P ReproduceArtwork.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(COPY ${SOURCE}/tools ${SOURCE}/resources DESTINATION ${WORK})
file(GLOB images RELATIVE ${SOURCE}/resources ${SOURCE}/resources/*.png)
if(NOT images)
  message(FATAL_ERROR "no committed images in ${SOURCE}/resources")
endif()
foreach(image IN LISTS images)
  file(REMOVE ${WORK}/resources/${image})
endforeach()

execute_process(COMMAND sh ${WORK}/tools/gen_artwork.sh RESULT_VARIABLE status OUTPUT_QUIET
                ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/gen_artwork.sh failed (${status}): ${err}")
endif()
set(failures "")
foreach(image IN LISTS images)
  if(NOT EXISTS ${WORK}/resources/${image})
    string(APPEND failures "the generator drew no ${image}\n")
    continue()
  endif()
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/resources/${image}
                          ${SOURCE}/resources/${image} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    string(APPEND failures "the generator's ${image} differs from the committed one\n")
  endif()
endforeach()
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
file(REMOVE_RECURSE ${WORK})
