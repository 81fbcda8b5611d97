# Unity builds: a target's sources are compiled in batches of eight, one translation unit per batch,
# so the heavy headers most sources share (Boost, JsonCpp, Eigen, GoogleTest) are parsed once per
# batch instead of once per source. Measured with GCC 12: the test executables' compile time
# halved. Off (-DVEXA_UNITY_BUILD=OFF) to check that every source still includes what it uses.
#
# A source that keeps a file-static logger (the one `static ... LogScope s_logger` of its file)
# is compiled alone, since every such file names its logger alike.
option(VEXA_UNITY_BUILD "Compile each target's sources in batches" ON)

function(vexa_unity_build target)
  if(NOT VEXA_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 8)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    if(NOT IS_ABSOLUTE ${source})
      set(source ${source_dir}/${source})
    endif()
    file(STRINGS ${source} logger REGEX "^static .*LogScope " LIMIT_COUNT 1)
    if(logger)
      set_source_files_properties(${source} TARGET_DIRECTORY ${target}
                                  PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
  endforeach()
endfunction()
