# mrv_gzip(<source> <output>): <output> := gzip -9n of <source> at configure
# time, as Debian installs manual pages and changelogs (no name or time stamp
# inside, so the package builds the same twice). A changed source makes CMake
# configure again.
function(mrv_gzip source output)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${source}")
  execute_process(COMMAND gzip -9n -c "${source}" OUTPUT_FILE "${output}" RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "gzip of ${source} failed")
  endif()
endfunction()
