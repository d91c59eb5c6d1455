# What lets a phone keep the page: the game's icons, drawn from its art by
# make_icon; the app manifest; the designs panel and the offline worker's
# registration; and last the worker itself, listing whatever the finished
# site folder holds (target drayvane31_site).
add_subdirectory(${PROJECT_SOURCE_DIR}/tools/make_icon ${CMAKE_BINARY_DIR}/tools/make_icon)
drayvane_web_tool(make_icon)

set(site_outputs "")
# file, size, and "maskable" for an opaque icon padded for a launcher's mask.
foreach(icon "icon-192.png;192" "icon-512.png;512" "icon-maskable-512.png;512;maskable"
             "apple-touch-icon.png;180;maskable" "favicon.png;64")
  list(GET icon 0 name)
  list(GET icon 1 size)
  set(mode "")
  list(LENGTH icon parts)
  if(parts GREATER 2)
    list(GET icon 2 mode)
  endif()
  add_custom_command(OUTPUT ${DRAYVANE_SITE_DIR}/${name}
    COMMAND make_icon ${DRAYVANE_ART_DIR}/swords.png ${size} ${DRAYVANE_SITE_DIR}/${name} ${mode}
    DEPENDS make_icon ironhold_art ${DRAYVANE_ART_DIR}/swords.png
    VERBATIM)
  list(APPEND site_outputs ${DRAYVANE_SITE_DIR}/${name})
endforeach()
foreach(page_file manifest.webmanifest offline.js panel.js)
  add_custom_command(OUTPUT ${DRAYVANE_SITE_DIR}/${page_file}
    COMMAND ${CMAKE_COMMAND} -E copy ${PROJECT_SOURCE_DIR}/web/${page_file} ${DRAYVANE_SITE_DIR}/${page_file}
    DEPENDS ${PROJECT_SOURCE_DIR}/web/${page_file}
    VERBATIM)
  list(APPEND site_outputs ${DRAYVANE_SITE_DIR}/${page_file})
endforeach()
add_custom_target(drayvane31_site_files DEPENDS ${site_outputs})

# Always run, after everything else is in the folder; the script leaves the
# worker untouched when no file changed.
add_custom_target(drayvane31_site ALL
  COMMAND ${CMAKE_COMMAND} -DSITE=${DRAYVANE_SITE_DIR} -DTEMPLATE=${PROJECT_SOURCE_DIR}/web/sw.js
          -P ${CMAKE_CURRENT_LIST_DIR}/web_site_worker.cmake
  VERBATIM)
add_dependencies(drayvane31_site drayvane31 drayvane31_site_files)
