# Writes the offline worker into a finished site folder: the list of its
# files with their SHA-256 digests, and the build's version, a digest of
# that list, which names the worker's cache. Run as a script:
#   cmake -DSITE=<folder> -DTEMPLATE=<worker source> -P web_site_worker.cmake
# The worker is rewritten only when the site changed.
file(GLOB_RECURSE files RELATIVE ${SITE} LIST_DIRECTORIES false ${SITE}/*)
list(REMOVE_ITEM files sw.js)
list(SORT files)
set(entries "")
set(summary "")
foreach(name IN LISTS files)
  file(SHA256 ${SITE}/${name} digest)
  list(APPEND entries "  ['${name}', '${digest}']")
  string(APPEND summary "${name} ${digest}\n")
endforeach()
string(SHA256 version "${summary}")
string(SUBSTRING ${version} 0 16 SITE_VERSION)
list(JOIN entries ",\n" SITE_FILES)
set(SITE_FILES "[\n${SITE_FILES}\n]")
configure_file(${TEMPLATE} ${SITE}/sw.js @ONLY)
