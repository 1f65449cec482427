# find_package(Wayland): the Wayland client library, as pkg-config finds it (wayland-client).
# Sets Wayland_FOUND and Wayland_VERSION, and makes the imported target Wayland::Client.
find_package(PkgConfig QUIET)
if(PKG_CONFIG_FOUND)
  pkg_check_modules(PC_WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Wayland
    REQUIRED_VARS PC_WAYLAND_CLIENT_LINK_LIBRARIES VERSION_VAR PC_WAYLAND_CLIENT_VERSION)

if(Wayland_FOUND AND NOT TARGET Wayland::Client)
  set(Wayland_VERSION ${PC_WAYLAND_CLIENT_VERSION})
  add_library(Wayland::Client INTERFACE IMPORTED)
  target_link_libraries(Wayland::Client INTERFACE PkgConfig::PC_WAYLAND_CLIENT)
endif()
