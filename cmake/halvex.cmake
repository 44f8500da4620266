# Helpers shared by every folder of the build.

# halvex_add_test(NAME SOURCES a.cpp ... [LIBS ...] [DATA files...] [MAIN])
# One GoogleTest executable, run by CTest under Wine in a working folder of its
# own so that parallel tests never share LOG folders or files. MAIN links gtest_main.
function(halvex_add_test name)
  cmake_parse_arguments(T "NO_MAIN" "" "SOURCES;LIBS;DATA" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE GTest::gtest GTest::gmock ${T_LIBS})
  # Tests set up the camera's internals through ThermalCameraTestAccess.
  if(TARGET halvex_testkit_camera)
    target_link_libraries(${name} PRIVATE halvex_testkit_camera)
  endif()
  if(NOT T_NO_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  set(workdir "${CMAKE_BINARY_DIR}/testrun/${name}")
  file(MAKE_DIRECTORY "${workdir}")
  halvex_test_run_folder(${name} "${workdir}")
  foreach(f ${T_DATA})
    file(COPY "${f}" DESTINATION "${workdir}")
    # Copied when the build is configured: a change to the file configures it again, or the test reads the old one.
    get_filename_component(data "${f}" ABSOLUTE)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${data}")
  endforeach()
  add_test(NAME ${name} COMMAND ${name} --gtest_color=no WORKING_DIRECTORY "${workdir}")
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
endfunction()

# halvex_test_run_folder(TARGET FOLDER)
# The test program TARGET moves into FOLDER when it starts, whatever folder it was started from (a temporary
# folder of its own when FOLDER is gone), so that what it writes never lands in the checkout. The program learns
# FOLDER relative to itself from a source generated beside it, rewritten only when the place changes.
function(halvex_test_run_folder target folder)
  if(NOT TARGET halvex_testkit_run_folder)
    return()
  endif()
  set(source "${CMAKE_CURRENT_BINARY_DIR}/${target}_run_folder.cpp")
  file(GENERATE OUTPUT "${source}" CONTENT
       "extern const wchar_t* const kHalvexTestRunFolder = L\"$<PATH:RELATIVE_PATH,${folder},$<TARGET_FILE_DIR:${target}>>\";\n")
  target_sources(${target} PRIVATE "${source}" $<TARGET_OBJECTS:halvex_testkit_run_folder>)
endfunction()

# halvex_own_display(TEST...)
# Tests that work windows through real input, or read what the screen shows, must not share a display with one
# another. Each runs with a display of its own: CTest hands it one of the "display" resources that scripts/test
# declares, and scripts/wine-run gives each such resource its own Xvfb and Wine prefix, so that several of these
# tests run side by side. Under a CTest run without that declaration wine-run runs them one at a time.
function(halvex_own_display)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "HALVEX_OWN_DISPLAY=1")
    set_property(TEST ${test} PROPERTY RESOURCE_GROUPS "display:1")
  endforeach()
endfunction()

# halvex_bare_display(TEST...)
# Tests of what windows do on a display with no window manager and no window-state keeper (scripts/xvfb-wm-state),
# as a kiosk session or a bare Xvfb has: scripts/wine-run runs them on an Xvfb and a Wine prefix kept for them alone,
# one at a time.
function(halvex_bare_display)
  foreach(test ${ARGN})
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "HALVEX_BARE_DISPLAY=1")
  endforeach()
endfunction()

# halvex_add_dll(NAME SOURCES ... DEF file.def [RC file.rc])
# A deliverable DLL with plain extern "C" exports from a .def file and an import library.
function(halvex_add_dll name)
  cmake_parse_arguments(D "" "DEF" "SOURCES" ${ARGN})
  add_library(${name} SHARED ${D_SOURCES} ${D_DEF})
  set_target_properties(${name} PROPERTIES PREFIX "" OUTPUT_NAME ${name} IMPORT_PREFIX "lib"
                                           IMPORT_SUFFIX ".dll.a")
  if(D_DEF)
    target_link_options(${name} PRIVATE "-Wl,--kill-at")
  endif()
endfunction()

# halvex_include_view(TARGET SCOPE PATH...)
# Makes each source folder PATH (relative to the repository root) reachable to TARGET, and to what links
# it when SCOPE is PUBLIC or INTERFACE, as "PATH/header.h" and nothing else: a folder of the build tree
# holds a link to that folder alone. Including the repository root instead would let any module reach
# any other module's internals.
function(halvex_include_view target scope)
  set(view "${CMAKE_BINARY_DIR}/include_views/${target}")
  foreach(path ${ARGN})
    get_filename_component(parent "${view}/${path}" DIRECTORY)
    file(MAKE_DIRECTORY "${parent}")
    if(NOT EXISTS "${view}/${path}")
      file(CREATE_LINK "${PROJECT_SOURCE_DIR}/${path}" "${view}/${path}" SYMBOLIC)
    endif()
  endforeach()
  target_include_directories(${target} ${scope} "${view}")
endfunction()
