# Installs the build into a fresh prefix, moves the prefix elsewhere and runs the moved bin/korvo
# from an unrelated directory with no KORVO_PLUGIN and no LD_LIBRARY_PATH: it must find its
# libraries through run paths relative to $ORIGIN and the plug-in library in lib/, and render the
# example and draw the editor exactly as the build tree's command does.
#
#   cmake -DBUILD=<build dir> -DSOURCE=<source dir> -DWORK=<scratch dir> -P CheckInstall.cmake

cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/elsewhere)

execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD} --prefix ${WORK}/prefix
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(RENAME ${WORK}/prefix ${WORK}/moved)
set(root ${WORK}/moved)

foreach(file bin/korvo lib/libKORVO.so lib/libkorvo_win.so)
  if(NOT EXISTS ${root}/${file})
    message(FATAL_ERROR "the installed tree has no ${file}")
  endif()
  file(READ_ELF ${root}/${file} RUNPATH runpath RPATH rpath)
  foreach(entry IN LISTS runpath rpath)
    string(REPLACE ":" ";" entry "${entry}")
    foreach(dir IN LISTS entry)
      if(NOT dir MATCHES "^\\$ORIGIN")
        message(FATAL_ERROR "${file} has the run path ${dir}, not relative to $ORIGIN")
      endif()
    endforeach()
  endforeach()
endforeach()

set(clean_env ${CMAKE_COMMAND} -E env --unset=KORVO_PLUGIN --unset=LD_LIBRARY_PATH)
foreach(tree installed build)
  if(tree STREQUAL "installed")
    set(korvo ${root}/bin/korvo)
  else()
    set(korvo ${BUILD}/korvo)
  endif()
  foreach(args "render;${SOURCE}/examples/guitar.wav;${WORK}/${tree}.wav;--set;MODEL=F-BLACK"
               "editor;${WORK}/${tree}.png;--set;MODEL=F-VIBE")
    execute_process(COMMAND ${clean_env} ${korvo} ${args} WORKING_DIRECTORY ${WORK}/elsewhere
                    RESULT_VARIABLE status ERROR_VARIABLE err OUTPUT_QUIET)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${korvo} ${args} failed (${status}): ${err}")
    endif()
  endforeach()
endforeach()
foreach(ext wav png)
  execute_process(COMMAND ${CMAKE_COMMAND} -E compare_files ${WORK}/installed.${ext}
                          ${WORK}/build.${ext} RESULT_VARIABLE differ)
  if(NOT differ EQUAL 0)
    message(FATAL_ERROR "the installed command's ${ext} differs from the build tree's")
  endif()
endforeach()
file(REMOVE_RECURSE ${WORK})
