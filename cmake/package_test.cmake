# Builds the Debian package from the build folder BUILD into WORK and checks what it holds.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
execute_process(COMMAND cpack -G DEB --config ${BUILD}/CPackConfig.cmake -B ${WORK}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB debs ${WORK}/*.deb)
list(LENGTH debs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one .deb in ${WORK}, found: ${debs}")
endif()

execute_process(COMMAND ${DPKG_DEB} --field ${debs} Package Version Depends
                OUTPUT_VARIABLE fields RESULT_VARIABLE rc)
set(expected_fields "Package: quenzo" "Version: " "Depends: .*libqt6webenginecore6")
foreach(font IN LISTS FONT_PACKAGES)
  list(APPEND expected_fields "Depends: .*${font}")
endforeach()
foreach(expected IN LISTS expected_fields)
  if(NOT fields MATCHES "${expected}")
    message(FATAL_ERROR "the package's fields lack ${expected}:\n${fields}")
  endif()
endforeach()

execute_process(COMMAND ${DPKG_DEB} --contents ${debs} OUTPUT_VARIABLE listing RESULT_VARIABLE rc)
file(GLOB migrations RELATIVE ${MIGRATION_DIR} ${MIGRATION_DIR}/*.json)
list(GET migrations 0 a_migration)
foreach(entry "./usr/lib/quenzo/quenzo" "./usr/lib/quenzo/pocketbase"
              "./usr/lib/quenzo/pb_migrations/${a_migration}" "./usr/lib/quenzo/pb_hooks/"
              "./usr/bin/quenzo -> ../lib/quenzo/quenzo"
              "./usr/share/applications/quenzo.desktop"
              "./usr/share/icons/hicolor/32x32/apps/quenzo.png")
  string(FIND "${listing}" "${entry}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the package does not list ${entry}:\n${listing}")
  endif()
endforeach()

# The pages travel inside the program: its asset table names the start page.
execute_process(COMMAND ${DPKG_DEB} -x ${debs} ${WORK}/root)
execute_process(COMMAND grep -c -a -F "/index.html" ${WORK}/root/usr/lib/quenzo/quenzo
                OUTPUT_VARIABLE hits RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the packaged program carries no pages")
endif()
file(REMOVE_RECURSE ${WORK})
