# Precompiled headers for the heavy third-party headers. Two sets: one for the libraries and
# programs, one (a superset) for the test executables. Each set is compiled once per build and
# reused by every target that asks for it.
#
# Only third-party and standard headers go here: the project's own headers change too often, and
# a precompiled header is rebuilt (and every user recompiled) whenever anything in it changes.
# Because the set is force-included, a source that forgets an include still compiles here; the
# ThreadSanitizer leg builds without precompiled headers and catches that.

set(VEXA_FRAMEWORK_PCH_HEADERS
    <algorithm> <cstdint> <cstring> <functional> <list> <map> <memory> <mutex> <stdexcept>
    <string> <utility> <vector>
    <Eigen/Core>
    <json/value.h>
    <boost/circular_buffer.hpp>
    <boost/function.hpp>
    <boost/make_shared.hpp>
    <boost/optional.hpp>
    <boost/shared_ptr.hpp>
    <boost/thread/condition_variable.hpp>
    <boost/thread/mutex.hpp>
    <boost/thread/thread.hpp>)

set(VEXA_TEST_PCH_HEADERS
    ${VEXA_FRAMEWORK_PCH_HEADERS}
    <atomic> <chrono> <future> <thread>
    <boost/filesystem.hpp>
    <gmock/gmock.h>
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
