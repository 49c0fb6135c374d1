# cmake -DSOURCE=<repository> -DWORK=<folder> -DBUILD_TYPE=<type> -P build_key_run.cmake
# Configures a build given its own update key and feed (-DQUENZO_UPDATE_PUBKEY,
# -DQUENZO_UPDATE_ENDPOINTS), builds only the small program that embeds them, and runs it from a
# folder of its own, which its start-up swap replaces.
cmake_minimum_required(VERSION 3.25)
find_program(MINISIGN minisign)
if(NOT MINISIGN)
  message("no minisign: skipped")
  return()
endif()

# The build sits in WORK itself, at the main build's depth, so the compile cache's relative paths
# match; the keys and the program's own folder sit beside it.
set(keys ${WORK}-run/keys)
# The project's compile cache as scripts/build.sh sets it, unless the caller set one: after the
# main build little more than the configuration is compiled.
foreach(setting "CCACHE_DIR=${SOURCE}/.cache/ccache" "CCACHE_BASEDIR=${SOURCE}" "CCACHE_NOHASHDIR=1")
  string(REPLACE "=" ";" pair ${setting})
  list(GET pair 0 name)
  list(GET pair 1 value)
  if(NOT DEFINED ENV{${name}})
    set(ENV{${name}} ${value})
  endif()
endforeach()
set(install ${WORK}-run/install)
file(REMOVE_RECURSE ${keys} ${install})
file(MAKE_DIRECTORY ${keys} ${install})
execute_process(COMMAND ${MINISIGN} -G -W -p ${keys}/build.pub -s ${keys}/build.key
                OUTPUT_QUIET ERROR_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND base64 -w0 ${keys}/build.pub OUTPUT_VARIABLE pubkey
                COMMAND_ERROR_IS_FATAL ANY)
set(endpoint "https://updates.quenzo.invalid/latest.json")

execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE} -B ${WORK} -G Ninja
                        -DCMAKE_BUILD_TYPE=${BUILD_TYPE}
                        -DQUENZO_TEST_BUILD=ON -DQUENZO_BUILD_SERVER=OFF
                        -DQUENZO_UPDATE_PUBKEY=${pubkey} -DQUENZO_UPDATE_ENDPOINTS=${endpoint}
                OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${CMAKE_COMMAND} --build ${WORK} --target quenzo_update_build_key_tests
                        --parallel 3
                OUTPUT_VARIABLE out ERROR_VARIABLE out RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the build given an update key failed:\n${out}")
endif()

file(COPY_FILE ${WORK}/bin/quenzo_update_build_key_tests ${install}/quenzo)
execute_process(COMMAND ${CMAKE_COMMAND} -E env QZ_BUILD_UPDATE_KEYS=${keys}
                        QZ_BUILD_UPDATE_ENDPOINT=${endpoint} ${install}/quenzo
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the update run through the build given a key failed")
endif()
