# Run by CPack on its staging tree before it makes the package: strips the
# programs as dh_strip does, so that they carry no debugging symbols and no
# sections lintian calls unneeded.
find_program(tw_strip strip REQUIRED)
file(GLOB_RECURSE tw_programs LIST_DIRECTORIES false "${CPACK_TEMPORARY_INSTALL_DIRECTORY}/*/bin/*")
if(NOT tw_programs)
  message(FATAL_ERROR "strip.cmake: no programs under ${CPACK_TEMPORARY_INSTALL_DIRECTORY}")
endif()
foreach(program IN LISTS tw_programs)
  execute_process(COMMAND ${tw_strip} --remove-section=.comment --remove-section=.note
                          --strip-unneeded ${program}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "strip.cmake: could not strip ${program}")
  endif()
endforeach()
