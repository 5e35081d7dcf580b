# The front end: `npm ci` when needed, the Vite build into
# ${CMAKE_BINARY_DIR}/frontend-dist, and asset_gen, which packs that folder
# into the compiled asset table generated/assets_data.cpp.
#
# Defines QUILLPANE_ASSET_SOURCES (sources for quillpane_lib) and the target
# quillpane_assets.

set(QUILLPANE_FRONTEND_DIR ${CMAKE_SOURCE_DIR}/frontend CACHE PATH "The front-end project to build into the asset table")
set(QUILLPANE_FRONTEND_DIST ${CMAKE_BINARY_DIR}/frontend-dist)
set(QUILLPANE_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(QUILLPANE_ASSET_QUALITY 11 CACHE STRING "Brotli quality (0-11) of the embedded assets")

# Vite 8 needs Node >= 20.19; Debian's own nodejs is older.
find_program(QUILLPANE_NODE node REQUIRED)
find_program(QUILLPANE_NPM npm REQUIRED)
execute_process(COMMAND ${QUILLPANE_NODE} --version OUTPUT_VARIABLE _node_version
  OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REGEX REPLACE "^v" "" _node_version "${_node_version}")
if(_node_version VERSION_LESS 20.19)
  message(FATAL_ERROR "Node ${_node_version} at ${QUILLPANE_NODE} is too old: the front end needs 20.19 or newer")
endif()

# Host tool that writes the table.
add_executable(asset_gen ${CMAKE_SOURCE_DIR}/tools/asset_gen.cpp)
target_link_libraries(asset_gen PRIVATE PkgConfig::BROTLI PkgConfig::SODIUM Threads::Threads)

# Dependencies run only when the lock file changed or node_modules is gone;
# the stamp changes only when they did, so the build below reruns only then.
set(_npm_stamp ${CMAKE_BINARY_DIR}/frontend-npm-ci.stamp)
add_custom_target(quillpane_npm_ci
  COMMAND ${CMAKE_COMMAND} -DNPM=${QUILLPANE_NPM} -DFRONTEND_DIR=${QUILLPANE_FRONTEND_DIR}
          -DSTAMP=${_npm_stamp} -P ${CMAKE_SOURCE_DIR}/cmake/npm_ci.cmake
  BYPRODUCTS ${_npm_stamp}
  COMMENT "Checking front-end dependencies"
  VERBATIM)

# Everything the production build reads; tests are left out.
file(GLOB_RECURSE _frontend_inputs CONFIGURE_DEPENDS
  ${QUILLPANE_FRONTEND_DIR}/src/*
  ${QUILLPANE_FRONTEND_DIR}/scripts/*
  ${QUILLPANE_FRONTEND_DIR}/vendor/*
  ${QUILLPANE_FRONTEND_DIR}/public/*)
list(FILTER _frontend_inputs EXCLUDE REGEX "\\.test\\.[jt]sx?$|/src/test/")
list(APPEND _frontend_inputs
  ${QUILLPANE_FRONTEND_DIR}/index.html
  ${QUILLPANE_FRONTEND_DIR}/vite.config.ts
  ${QUILLPANE_FRONTEND_DIR}/tsconfig.json
  ${QUILLPANE_FRONTEND_DIR}/package.json
  ${QUILLPANE_FRONTEND_DIR}/package-lock.json)

set(_dist_stamp ${CMAKE_BINARY_DIR}/frontend-dist.stamp)
add_custom_command(
  OUTPUT ${_dist_stamp}
  COMMAND ${QUILLPANE_NPM} run build -- --outDir ${QUILLPANE_FRONTEND_DIST} --emptyOutDir
  COMMAND ${CMAKE_COMMAND} -E touch ${_dist_stamp}
  DEPENDS ${_frontend_inputs} ${_npm_stamp} quillpane_npm_ci
  WORKING_DIRECTORY ${QUILLPANE_FRONTEND_DIR}
  COMMENT "Building the front end"
  VERBATIM)

set(QUILLPANE_ASSET_SOURCES ${QUILLPANE_GENERATED_DIR}/assets_data.cpp)
add_custom_command(
  OUTPUT ${QUILLPANE_ASSET_SOURCES}
  COMMAND asset_gen ${QUILLPANE_FRONTEND_DIST} ${QUILLPANE_ASSET_SOURCES} ${QUILLPANE_ASSET_QUALITY}
  DEPENDS asset_gen ${_dist_stamp}
  COMMENT "Packing the front-end assets"
  VERBATIM)
add_custom_target(quillpane_assets DEPENDS ${QUILLPANE_ASSET_SOURCES})

# Where the build put the front end, for tests that compare the table with it.
file(CONFIGURE OUTPUT ${QUILLPANE_GENERATED_DIR}/frontend_dist_dir.hpp CONTENT
"#pragma once\n#define QUILLPANE_FRONTEND_DIST_DIR \"${QUILLPANE_FRONTEND_DIST}\"\n")
