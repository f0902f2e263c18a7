# Header-only libraries for the browser and cross builds. Their compilers must not see the
# system's whole include folder (its C library headers would fight theirs), so each library's own
# folder is linked into a folder of the build and only that is put on the include path.
set(TL_WEB_HEADER_DIR ${CMAKE_BINARY_DIR}/header_libraries)
set(TL_NLOHMANN_SOURCE /usr/include/nlohmann CACHE PATH "The nlohmann-json headers (folder nlohmann)")
if(NOT EXISTS ${TL_NLOHMANN_SOURCE}/json.hpp)
  message(FATAL_ERROR "nlohmann-json headers not found in ${TL_NLOHMANN_SOURCE} (nlohmann-json3-dev)")
endif()
file(MAKE_DIRECTORY ${TL_WEB_HEADER_DIR})
file(CREATE_LINK ${TL_NLOHMANN_SOURCE} ${TL_WEB_HEADER_DIR}/nlohmann SYMBOLIC)
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES
                      INTERFACE_INCLUDE_DIRECTORIES ${TL_WEB_HEADER_DIR})
