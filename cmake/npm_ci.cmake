# Runs `npm ci` in FRONTEND_DIR when node_modules is missing or package-lock.json
# differs from the one the last install used (its hash is kept in STAMP). The
# stamp is rewritten only after an install, so the front-end build that
# depends on it reruns only then.
#   cmake -DNPM=... -DFRONTEND_DIR=... -DSTAMP=... -P npm_ci.cmake
file(SHA256 "${FRONTEND_DIR}/package-lock.json" lock_hash)
set(installed_hash "")
if(EXISTS "${STAMP}")
  file(READ "${STAMP}" installed_hash)
endif()

if(NOT EXISTS "${FRONTEND_DIR}/node_modules/.package-lock.json" OR NOT installed_hash STREQUAL lock_hash)
  message(STATUS "npm ci in ${FRONTEND_DIR}")
  execute_process(
    COMMAND "${NPM}" ci --no-audit --no-fund
    WORKING_DIRECTORY "${FRONTEND_DIR}"
    RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed (${result})")
  endif()
  file(WRITE "${STAMP}" "${lock_hash}")
endif()
