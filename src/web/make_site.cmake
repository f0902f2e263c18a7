# Copies the page's files and icons into the site and writes the service worker, whose cache is
# named by a hash of everything it caches: a new build replaces the old cache.
foreach(f IN LISTS PAGE_FILES)
  file(COPY ${SOURCE}/${f} DESTINATION ${SITE})
endforeach()
set(cached ${PAGE_FILES} tidelark.js tidelark.wasm tidelark.data late.data)
foreach(f IN LISTS BACKEND_FILES)
  file(COPY ${f} DESTINATION ${SITE})
  get_filename_component(name ${f} NAME)
  list(APPEND cached ${name})
endforeach()
# ICONS: the icons the asset folder (ASSETS) lists as shipped, asset-relative; an icon an older
# build left in either folder stays out of the site.
file(REMOVE_RECURSE ${SITE}/icon)
file(MAKE_DIRECTORY ${SITE}/icon)
foreach(icon IN LISTS ICONS)
  file(COPY ${ASSETS}/${icon} DESTINATION ${SITE}/icon)
  list(APPEND cached ${icon})
endforeach()
# Every file counts in the hash, but the first visit fetches for the cache only what a later
# offline start needs: the page is kept once, as './', and the large icons are left to a browser
# that installs the page, which fetches and keeps them itself.
set(not_fetched index.html icon/icon_512.png icon/icon_maskable_512.png)
set(hashes "")
set(list_js "")
foreach(f IN LISTS cached)
  file(SHA256 ${SITE}/${f} h)
  string(APPEND hashes "${h}")
  list(FIND not_fetched "${f}" skipped)
  if(skipped EQUAL -1)
    string(APPEND list_js "  './${f}',\n")
  endif()
endforeach()
string(SHA256 version "${hashes}")
string(SUBSTRING ${version} 0 16 BUILD_VERSION)
set(CACHED_FILES "${list_js}")
configure_file(${SOURCE}/sw.js.in ${SITE}/sw.js @ONLY)
file(WRITE ${SITE}/version.txt "${BUILD_VERSION}\n")
