# The shipping Windows programs import only the system's known libraries
# (cmake/check_system_imports.cmake says why and lists them): checked each
# time one of them is linked, so that an import of another library fails
# the build instead of shipping.
function(brindle_check_system_imports target)
  if(NOT WIN32)
    return()
  endif()
  if(NOT CMAKE_OBJDUMP)
    message(FATAL_ERROR "no objdump for the target: the imports of ${target} cannot be checked")
  endif()
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DOBJDUMP=${CMAKE_OBJDUMP} -DPROGRAM=$<TARGET_FILE:${target}>
      -P ${PROJECT_SOURCE_DIR}/cmake/check_system_imports.cmake
    COMMENT "Checking that ${target} imports only the system's known libraries"
    VERBATIM)
endfunction()
