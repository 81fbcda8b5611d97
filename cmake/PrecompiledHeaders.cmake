# Precompiled headers for the heavy third-party headers, off by default (VEXA_PCH): measured with
# GCC 12 here, loading a precompiled header costs about as much CPU time as parsing what it
# holds. A test set of GoogleTest alone saved under 1% of the tests' compile time; with JsonCpp,
# Boost smart pointers and Eigen added it cost 9% more. A library set of standard headers and
# Boost smart pointers saved 4% of the libraries' compile time; with Eigen and JsonCpp added
# (they reach only a quarter of the sources) it cost 8% more. Turn it on where a compiler loads
# them faster, and measure again when the sets change.
#
# Two sets: one for the libraries and programs, one for the test executables. Each set is compiled
# once per build and reused by every target that asks for it. Only third-party and standard
# headers go here: the project's own headers change too often. Because a set is force-included,
# a source that forgets an include still compiles with it; builds without it catch that.

set(VEXA_FRAMEWORK_PCH_HEADERS
    <algorithm> <memory> <string> <vector>
    <boost/shared_ptr.hpp>)

set(VEXA_TEST_PCH_HEADERS
    <gtest/gtest.h>)

# vexa_add_precompiled_headers(FRAMEWORK|TEST <libraries>...)
# Compiles a set once, in a small target of its own that links exactly `libraries`: GCC uses a
# precompiled header only where every macro defined at its creation is defined alike, so the
# owner must carry no definitions beyond those every user of the set has.
function(vexa_add_precompiled_headers set)
  if(NOT VEXA_PCH)
    return()
  endif()
  string(TOLOWER ${set} name)
  add_library(vexa_pch_${name} OBJECT ${PROJECT_SOURCE_DIR}/cmake/precompiled_headers.cpp)
  target_link_libraries(vexa_pch_${name} PRIVATE ${ARGN} vexa_warnings)
  target_precompile_headers(vexa_pch_${name} PRIVATE ${VEXA_${set}_PCH_HEADERS})
endfunction()

# vexa_precompile_headers(<target> FRAMEWORK|TEST)
function(vexa_precompile_headers target set)
  if(NOT VEXA_PCH)
    return()
  endif()
  string(TOLOWER ${set} name)
  target_precompile_headers(${target} REUSE_FROM vexa_pch_${name})
endfunction()
