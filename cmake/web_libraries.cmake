# The libraries the browser build links (zlib, libpng, SDL2), built from the
# unpacked Debian sources in build/sources/ with the build's own toolchain.
# Each is configured, built and installed once into one prefix at configure
# time, and built again when what it is made from changes: its recipes (this
# file, its CMakeLists.txt, a recorded checks or settings file), the version of its
# sources, its arguments, or a library built before it.

set(DRAYVANE_LIBRARY_PREFIX ${CMAKE_BINARY_DIR}/libraries/prefix)
set(DRAYVANE_LIBRARY_KEYS "") # of the libraries built so far, in order

# Builds the CMake project in source_dir for this build's target and installs
# it into DRAYVANE_LIBRARY_PREFIX; the remaining arguments go to its configure.
function(drayvane_build_library name source_dir)
  if(NOT EXISTS ${source_dir}/CMakeLists.txt)
    message(FATAL_ERROR "No sources of ${name} in ${source_dir}: run scripts/fetch_sources.sh first")
  endif()
  set(work ${CMAKE_BINARY_DIR}/libraries/${name})
  set(stamp ${work}/installed.stamp)

  # What the library is made from: the recipe files by their contents, and
  # each source folder (the project's and any -D...=folder) by its Debian
  # version. An edit to any of them also makes the build configure again.
  set(made_from ${CMAKE_CURRENT_FUNCTION_LIST_FILE} ${source_dir}/CMakeLists.txt)
  set(folders ${source_dir})
  foreach(arg IN LISTS ARGN)
    set(value "")
    if(arg MATCHES "^-D[^=]+=(.+)$")
      set(value "${CMAKE_MATCH_1}")
    endif()
    if(value AND IS_DIRECTORY "${value}")
      list(APPEND folders ${value})
    elseif(value AND EXISTS "${value}")
      list(APPEND made_from ${value}) # a settings file
    elseif(NOT arg MATCHES "^-" AND EXISTS "${arg}" AND NOT IS_DIRECTORY "${arg}")
      list(APPEND made_from ${arg}) # a -C checks file
    endif()
  endforeach()
  foreach(folder IN LISTS folders)
    if(EXISTS ${folder}/debian/changelog)
      list(APPEND made_from ${folder}/debian/changelog)
    endif()
  endforeach()
  list(REMOVE_DUPLICATES made_from)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${made_from})
  set(contents "")
  foreach(file IN LISTS made_from)
    file(SHA1 ${file} hash)
    string(APPEND contents "${file}=${hash};")
  endforeach()
  string(SHA1 key "${source_dir};${CMAKE_TOOLCHAIN_FILE};${ARGN};${contents};${DRAYVANE_LIBRARY_KEYS}")
  set(DRAYVANE_LIBRARY_KEYS "${DRAYVANE_LIBRARY_KEYS};${key}" PARENT_SCOPE)

  if(EXISTS ${stamp})
    file(READ ${stamp} built)
    if(built STREQUAL key)
      return()
    endif()
  endif()
  message(STATUS "Building ${name} for the target from ${source_dir}")
  file(REMOVE ${stamp})
  file(REMOVE_RECURSE ${work}/build)
  file(MAKE_DIRECTORY ${work})
  execute_process(
    COMMAND ${CMAKE_COMMAND} -S ${source_dir} -B ${work}/build -G Ninja
            -DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}
            -DCMAKE_BUILD_TYPE=Release
            -DCMAKE_INSTALL_PREFIX=${DRAYVANE_LIBRARY_PREFIX}
            -DCMAKE_PREFIX_PATH=${DRAYVANE_LIBRARY_PREFIX}
            -DCMAKE_FIND_ROOT_PATH=${DRAYVANE_LIBRARY_PREFIX}
            ${ARGN}
    OUTPUT_FILE ${work}/configure.log ERROR_FILE ${work}/configure.log
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Configuring ${name} failed: see ${work}/configure.log")
  endif()
  execute_process(
    COMMAND ${CMAKE_COMMAND} --build ${work}/build --target install --parallel 2
    OUTPUT_FILE ${work}/build.log ERROR_FILE ${work}/build.log
    RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "Building ${name} failed: see ${work}/build.log")
  endif()
  file(WRITE ${stamp} "${key}")
endfunction()
