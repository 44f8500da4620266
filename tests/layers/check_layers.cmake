# Run by CTest: builds each forbidden probe (each must fail on a missing header) and the allowed one (must
# build), each door probe (each must fail on a reference the camera's door keeps private) and the door's allowed
# one (must build), then checks that no source reaches into another folder by a relative "../" include, which no
# include path could stop.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${ALLOWED}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the allowed probe does not build:\n${out}")
endif()

set(failures "")
# Builds each probe of `probes`; each must fail with an error matching `refusal`, else `why` is the failure.
function(expect_refused probes refusal why)
  foreach(probe ${probes})
    execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${probe}
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
    if(rc EQUAL 0)
      list(APPEND failures "${probe}: compiled, so ${why}")
    elseif(NOT out MATCHES "${refusal}")
      list(APPEND failures "${probe}: failed for another reason:\n${out}")
    else()
      message(STATUS "${probe}: refused as it should be")
    endif()
  endforeach()
  set(failures ${failures} PARENT_SCOPE)
endfunction()

expect_refused("${FORBIDDEN}" "No such file or directory" "its header is reachable across a layer")

execute_process(COMMAND ${CMAKE_COMMAND} --build ${BUILD_DIR} --target ${DOOR_ALLOWED}
                RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT rc EQUAL 0)
  list(APPEND failures "${DOOR_ALLOWED}: the door's copies and edits do not build:\n${out}")
endif()
expect_refused("${DOOR_FORBIDDEN}" "is private within this context|cannot bind non-const lvalue reference"
               "a window can hold a reference into the camera's configuration")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR}
     ${SOURCE_DIR}/app/*.cpp ${SOURCE_DIR}/app/*.h ${SOURCE_DIR}/mfc/*.cpp ${SOURCE_DIR}/mfc/*.h
     ${SOURCE_DIR}/common/*.h ${SOURCE_DIR}/logtrace/*.cpp ${SOURCE_DIR}/logtrace/*.h
     ${SOURCE_DIR}/pixcore/*.cpp ${SOURCE_DIR}/pixcore/*.h ${SOURCE_DIR}/pixwrap/*.cpp ${SOURCE_DIR}/pixwrap/*.h
     ${SOURCE_DIR}/qvlink/*.cpp ${SOURCE_DIR}/qvlink/*.h ${SOURCE_DIR}/tools/*.cpp ${SOURCE_DIR}/tools/*.h)
foreach(f ${sources})
  file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(lines)
    list(APPEND failures "${f}: relative include across folders: ${lines}")
  endif()
  # The product never includes the simulator, the stand-ins or the test scenes.
  if(NOT f MATCHES "^tools/")
    file(STRINGS ${SOURCE_DIR}/${f} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<](testkit|tools)/")
    if(lines)
      list(APPEND failures "${f}: the product includes a tool or a test scene: ${lines}")
    endif()
  endif()
endforeach()

list(LENGTH FORBIDDEN count)
list(LENGTH DOOR_FORBIDDEN doorCount)
if(failures)
  string(JOIN "\n" text ${failures})
  message(FATAL_ERROR "layer boundaries broken:\n${text}")
endif()
message(STATUS "${count} forbidden includes and ${doorCount} references past the camera's door refused; no relative include across folders, no tool or test scene in the product")
