# Writes the pages' access data files into one C++ header as raw string literals, so the server
# and the pages read the very same catalogue. Run with -DCATALOGUE= -DSETTINGS= -DOUT=.
file(READ "${CATALOGUE}" catalogue)
file(READ "${SETTINGS}" settings)
set(text "// Generated from web/shell/access at build time; do not edit.\n#pragma once\n\n")
string(APPEND text "namespace qz::access::embedded {\n")
string(APPEND text "inline constexpr const char kCatalogue[] = R\"qzcat(${catalogue})qzcat\";\n")
string(APPEND text "inline constexpr const char kSettings[] = R\"qzcat(${settings})qzcat\";\n")
string(APPEND text "}  // namespace qz::access::embedded\n")
file(WRITE "${OUT}" "${text}")
