# The pages compiled into the host. generate_asset_table (built first) turns the pages' output
# folder into Brotli streams, embedded with .incbin so the compiler never parses them, and a
# small C++ file with the perfect-hash table over their keys.
pkg_check_modules(BROTLI REQUIRED IMPORTED_TARGET libbrotlienc libbrotlidec)
# The table-building logic lives in quenzo_config so that tests build fixture tables with it.
target_link_libraries(quenzo_config PUBLIC PkgConfig::BROTLI)

set(QUENZO_PAGES_DIR ${QZ_FRONTEND_DIST})
if(NOT EXISTS ${QUENZO_PAGES_DIR}/index.html)
  message(FATAL_ERROR
    "The pages are not built: ${QUENZO_PAGES_DIR}/index.html is missing. "
    "Run `npm run build` in web/ first, then configure again.")
endif()

# The host's file writer is compiled in on its own: the build step must not wait for (or break
# with) the rest of the host library.
add_executable(generate_asset_table ${CMAKE_CURRENT_LIST_DIR}/generate_asset_table/main.cpp
  ${PROJECT_SOURCE_DIR}/src/core/atomic_file.cpp)
target_link_libraries(generate_asset_table PRIVATE quenzo_config)

# CONFIGURE_DEPENDS: a rebuild of the pages adds and removes hashed file names, which must
# re-run the glob; changed contents re-run the generator through DEPENDS.
file(GLOB_RECURSE quenzo_pages_files CONFIGURE_DEPENDS ${QUENZO_PAGES_DIR}/*)
set(quenzo_asset_out ${CMAKE_CURRENT_BINARY_DIR}/asset_table)
# A file that is removed leaves the remaining inputs older than the table; the list of names,
# rewritten only when it changes, makes that re-run the generator too.
list(JOIN quenzo_pages_files "\n" quenzo_pages_list)
set(quenzo_pages_list_file ${quenzo_asset_out}/pages_files.txt)
set(quenzo_pages_list_before "")
if(EXISTS ${quenzo_pages_list_file})
  file(READ ${quenzo_pages_list_file} quenzo_pages_list_before)
endif()
if(NOT quenzo_pages_list_before STREQUAL quenzo_pages_list)
  file(WRITE ${quenzo_pages_list_file} "${quenzo_pages_list}")
endif()
add_custom_command(
  OUTPUT ${quenzo_asset_out}/asset_streams.bin ${quenzo_asset_out}/asset_streams.S
         ${quenzo_asset_out}/asset_table_data.cpp
  COMMAND generate_asset_table ${QUENZO_PAGES_DIR} ${quenzo_asset_out}
  DEPENDS generate_asset_table ${quenzo_pages_files} ${quenzo_pages_list_file}
  COMMENT "Compressing the pages into the asset table"
  VERBATIM)
# The assembler reads the streams through .incbin, which the build cannot see on its own.
set_source_files_properties(${quenzo_asset_out}/asset_streams.S
  PROPERTIES OBJECT_DEPENDS ${quenzo_asset_out}/asset_streams.bin)

add_library(quenzo_asset_table STATIC
  ${quenzo_asset_out}/asset_table_data.cpp ${quenzo_asset_out}/asset_streams.S)
target_link_libraries(quenzo_asset_table PUBLIC quenzo_config)

if(QUENZO_BUILD_TESTS)
  add_executable(quenzo_asset_table_tests
    ${CMAKE_CURRENT_LIST_DIR}/generate_asset_table/embedded_asset_table_test.cpp)
  target_compile_definitions(quenzo_asset_table_tests PRIVATE
    QUENZO_PAGES_DIR="${QUENZO_PAGES_DIR}")
  target_link_libraries(quenzo_asset_table_tests PRIVATE quenzo_asset_table
    GTest::gtest GTest::gtest_main)
  gtest_discover_tests(quenzo_asset_table_tests DISCOVERY_TIMEOUT 60)
endif()
