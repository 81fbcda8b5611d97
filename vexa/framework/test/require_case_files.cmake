# Fails when a case file of the list is missing: a file left out would drop its cases, and the
# run-order check would pass with fewer. Included by the configure step; run as a script
# (cmake -DDIR=... -DFILES=a.cpp;b.cpp -P require_case_files.cmake) it checks DIR and FILES.
function(vexa_require_case_files dir)
  foreach(case_file IN LISTS ARGN)
    if(NOT EXISTS ${dir}/${case_file})
      message(FATAL_ERROR "case file ${dir}/${case_file} is missing")
    endif()
  endforeach()
endfunction()

if(CMAKE_SCRIPT_MODE_FILE STREQUAL CMAKE_CURRENT_LIST_FILE)
  vexa_require_case_files(${DIR} ${FILES})
endif()
