# find_package(Wayland): the Wayland client library, as pkg-config finds it (wayland-client), and
# what a window of the program's own needs beside it: wayland-scanner, the protocols' XML
# (wayland-protocols) and libxkbcommon, which reads the compositor's keymap. Sets Wayland_FOUND
# and Wayland_VERSION, makes the imported targets Wayland::Client and Wayland::Xkbcommon, and
# the function wayland_client_protocol(target xml), which generates a protocol's client code
# into `target`, its header in the build folder's include path.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
  pkg_check_modules(PC_XKBCOMMON QUIET IMPORTED_TARGET xkbcommon)
  pkg_get_variable(WAYLAND_PROTOCOLS_DIR wayland-protocols pkgdatadir)
  pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Wayland
    REQUIRED_VARS PC_WAYLAND_CLIENT_LINK_LIBRARIES PC_XKBCOMMON_LINK_LIBRARIES
    WAYLAND_PROTOCOLS_DIR WAYLAND_SCANNER
    VERSION_VAR PC_WAYLAND_CLIENT_VERSION)

if(Wayland_FOUND AND NOT TARGET Wayland::Client)
  set(Wayland_VERSION ${PC_WAYLAND_CLIENT_VERSION})
  add_library(Wayland::Client INTERFACE IMPORTED)
  target_link_libraries(Wayland::Client INTERFACE PkgConfig::PC_WAYLAND_CLIENT)
  add_library(Wayland::Xkbcommon INTERFACE IMPORTED)
  target_link_libraries(Wayland::Xkbcommon INTERFACE PkgConfig::PC_XKBCOMMON)
endif()

# `xml` is a path under wayland-protocols' folder, such as stable/xdg-shell/xdg-shell.xml.
function(wayland_client_protocol target xml)
  get_filename_component(name ${xml} NAME_WE)
  set(folder ${CMAKE_CURRENT_BINARY_DIR}/wayland-protocols)
  set(header ${folder}/${name}-client-protocol.h)
  set(code ${folder}/${name}-protocol.c)
  add_custom_command(OUTPUT ${header} ${code}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
      COMMAND ${WAYLAND_SCANNER} client-header ${WAYLAND_PROTOCOLS_DIR}/${xml} ${header}
      COMMAND ${WAYLAND_SCANNER} private-code ${WAYLAND_PROTOCOLS_DIR}/${xml} ${code}
      DEPENDS ${WAYLAND_PROTOCOLS_DIR}/${xml}
      VERBATIM)
  target_sources(${target} PRIVATE ${header} ${code})
  target_include_directories(${target} PRIVATE ${folder})
endfunction()
