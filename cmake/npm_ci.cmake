# Runs `npm ci` in FRONTEND_DIR when node_modules is missing or was installed
# from another package-lock.json. The installed lock's hash lives inside
# node_modules, so every build folder shares one install; STAMP (per build
# folder) is rewritten only when it changes, so the front-end build that
# depends on it reruns only then.
#   cmake -DNPM=... -DFRONTEND_DIR=... -DSTAMP=... -P npm_ci.cmake
file(SHA256 "${FRONTEND_DIR}/package-lock.json" lock_hash)
set(installed_marker "${FRONTEND_DIR}/node_modules/.quillpane-lock.sha256")
set(installed_hash "")
if(EXISTS "${installed_marker}")
  file(READ "${installed_marker}" installed_hash)
endif()

if(NOT installed_hash STREQUAL lock_hash)
  message(STATUS "npm ci in ${FRONTEND_DIR}")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${FRONTEND_DIR}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${result})")
  endif()
  file(WRITE "${installed_marker}" "${lock_hash}")
endif()

set(stamp_hash "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" stamp_hash)
endif()
if(NOT stamp_hash STREQUAL lock_hash)
  file(WRITE "${STAMP}" "${lock_hash}")
endif()
