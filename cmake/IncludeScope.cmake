# Each folder's headers are included by the folder's name ("calc/Calculation.h"). A target
# sees a folder only through a library of that folder it links: the library's include path
# is a directory in the build tree that holds one entry, a link to the folder's sources.
# So a file that includes a folder its target does not link fails to compile, and the
# direction between folders is checked by scripts/check-layering.sh.
function(tsc_include_scope target)
  get_filename_component(folder ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(scope ${PROJECT_BINARY_DIR}/include-scopes/${folder})
  if(NOT EXISTS ${scope}/${folder})
    file(MAKE_DIRECTORY ${scope})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${scope}/${folder} SYMBOLIC)
  endif()
  target_include_directories(${target} PUBLIC ${scope})
endfunction()
