# The desktop tests: what tst_desktop needs to know about the build, and
# the checks of the recordings and of the Debian package.
include(${PROJECT_SOURCE_DIR}/cmake/app-id.cmake)
target_compile_definitions(tst_desktop PRIVATE
  KIRELA_BUILD_DIR="${PROJECT_BINARY_DIR}"
  KIRELA_CMAKE="${CMAKE_COMMAND}"
  KIRELA_APP_ID_TEXT="${KIRELA_APP_ID}")

# The bundled recordings match their word lists and are all well made
# (needs sox; skipped without it).
add_test(NAME recordings_check COMMAND ${PROJECT_SOURCE_DIR}/tools/make-recordings --check)
set_tests_properties(recordings_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 300)

# The Debian package made from this build passes lintian, appstreamcli and
# desktop-file-validate, each where it is installed. The package is made of
# an ordinary build, so not with the sanitizers.
if(NOT KIRELA_SANITIZE)
  add_test(NAME package_check
           COMMAND ${PROJECT_SOURCE_DIR}/tools/check-package ${PROJECT_BINARY_DIR})
  set_tests_properties(package_check PROPERTIES SKIP_RETURN_CODE 77 TIMEOUT 600)
endif()

# The program under a real compositor (sway and mutter, native and through
# XWayland) and against a real sound server (PipeWire killed and started
# again): the label "real-desktop" picks them out. Each starts servers of
# its own, so they run alone. mutter's keys come over D-Bus.
find_package(Qt6 REQUIRED COMPONENTS DBus)
target_link_libraries(tst_dialog_on_top PRIVATE Qt6::DBus)
target_link_libraries(tst_child_lock_desktop PRIVATE Qt6::DBus)
set_tests_properties(tst_dialog_on_top tst_child_lock_desktop tst_sound_server PROPERTIES
  LABELS real-desktop RUN_SERIAL TRUE)
# The sanitizer builds leave them out: the compositor's and the sound
# server's client libraries they drive are not instrumented, and the
# program's own code under them is covered by the other suites there.
if(KIRELA_SANITIZE)
  set_tests_properties(tst_dialog_on_top tst_child_lock_desktop tst_sound_server PROPERTIES DISABLED TRUE)
endif()

# A pointer and a keyboard that sway, headless, does not have: a small
# Wayland client that makes them for the tests under sway (skipped without
# wayland-client).
pkg_check_modules(WAYLAND_CLIENT QUIET IMPORTED_TARGET wayland-client)
if(WAYLAND_CLIENT_FOUND)
  enable_language(C)
  add_executable(kirela_virtualpointer support/virtual_pointer.c)
  target_link_libraries(kirela_virtualpointer PRIVATE PkgConfig::WAYLAND_CLIENT)
  foreach(name tst_dialog_on_top tst_child_lock_desktop)
    target_compile_definitions(${name} PRIVATE
      KIRELA_VIRTUAL_POINTER="$<TARGET_FILE:kirela_virtualpointer>")
    add_dependencies(${name} kirela_virtualpointer)
  endforeach()
endif()
