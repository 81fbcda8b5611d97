// The one source of the targets that compile the precompiled header sets
// (cmake/PrecompiledHeaders.cmake); a target needs a source for its header to be built.
