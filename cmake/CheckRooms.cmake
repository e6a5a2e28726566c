# The program's rooms include one way (docs/architecture.md): a file includes headers of its own
# room, of the rooms below it and of the base (the files at the top of src/quarvel), never of a
# room above it; the modules under src/ include nothing of the program. Run at configure time and
# as the test "rooms_include_one_way":
#   cmake -DQUARVEL_SOURCE_DIR=<source> -P cmake/CheckRooms.cmake
# The includes that still run back up are listed in cmake/RoomBackIncludes.txt, one
# "file header" a line; one not listed fails, and so does a listed one that is gone.

cmake_minimum_required(VERSION 3.20)

if(NOT QUARVEL_SOURCE_DIR)
  message(FATAL_ERROR "CheckRooms.cmake needs -DQUARVEL_SOURCE_DIR")
endif()
set(app_dir "${QUARVEL_SOURCE_DIR}/src/quarvel")

# Lowest first. The base is below every room; the program's entry above them all.
set(room_order base storage annotator uis panels application program)
# Files at the top of src/quarvel that belong to a room rather than to the base.
set(top_application Application)
set(top_program GuiRunner Entry main)

# The room of a path relative to src/quarvel ("uis/bars/MenuBar.cpp", "Application.h").
function(room_of relative out)
  if(relative MATCHES "^([a-z]+)/")
    set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
    return()
  endif()
  get_filename_component(stem "${relative}" NAME_WE)
  if(stem IN_LIST top_application)
    set(${out} application PARENT_SCOPE)
  elseif(stem IN_LIST top_program)
    set(${out} program PARENT_SCOPE)
  else()
    set(${out} base PARENT_SCOPE)
  endif()
endfunction()

set(allowed_file "${QUARVEL_SOURCE_DIR}/cmake/RoomBackIncludes.txt")
set(allowed "")
if(EXISTS "${allowed_file}")
  file(STRINGS "${allowed_file}" allowed_lines REGEX "^[^#].* .*")
  foreach(line IN LISTS allowed_lines)
    string(STRIP "${line}" line)
    list(APPEND allowed "${line}")
  endforeach()
endif()

set(failures "")
set(found_allowed "")

file(GLOB_RECURSE app_files RELATIVE "${app_dir}" "${app_dir}/*.h" "${app_dir}/*.cpp" "${app_dir}/*.def")
foreach(relative IN LISTS app_files)
  # The updater is a program of its own beside the rooms.
  if(relative MATCHES "^updater/")
    continue()
  endif()
  room_of("${relative}" from_room)
  list(FIND room_order "${from_room}" from_rank)
  if(from_rank LESS 0)
    list(APPEND failures "src/quarvel/${relative}: in no room (add its folder to CheckRooms.cmake)")
    continue()
  endif()
  file(STRINGS "${app_dir}/${relative}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"quarvel/")
  foreach(include IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"quarvel/([^\"]+)\".*$" "\\1" header "${include}")
    room_of("${header}" to_room)
    list(FIND room_order "${to_room}" to_rank)
    if(to_rank LESS 0)
      list(APPEND failures "src/quarvel/${relative}: includes quarvel/${header}, in no room")
      continue()
    endif()
    if(to_rank LESS_EQUAL from_rank)
      continue()
    endif()
    set(entry "${relative} quarvel/${header}")
    if(entry IN_LIST allowed)
      list(APPEND found_allowed "${entry}")
    else()
      list(APPEND failures "src/quarvel/${relative} (${from_room}) includes quarvel/${header} (${to_room}), a room above it")
    endif()
  endforeach()
endforeach()

foreach(entry IN LISTS allowed)
  if(NOT entry IN_LIST found_allowed)
    list(APPEND failures "cmake/RoomBackIncludes.txt lists \"${entry}\", which no longer runs back up: remove the line")
  endif()
endforeach()

# The modules below the program include nothing of it.
file(GLOB module_dirs LIST_DIRECTORIES true "${QUARVEL_SOURCE_DIR}/src/*")
foreach(module_dir IN LISTS module_dirs)
  if(NOT IS_DIRECTORY "${module_dir}" OR module_dir STREQUAL app_dir)
    continue()
  endif()
  file(GLOB_RECURSE module_files "${module_dir}/*.h" "${module_dir}/*.cpp")
  foreach(path IN LISTS module_files)
    file(STRINGS "${path}" includes REGEX "^[ \t]*#[ \t]*include[ \t]+\"quarvel/")
    if(includes)
      file(RELATIVE_PATH shown "${QUARVEL_SOURCE_DIR}" "${path}")
      list(APPEND failures "${shown}: a module includes the program (${includes})")
    endif()
  endforeach()
endforeach()

if(failures)
  list(JOIN failures "\n  " text)
  message(FATAL_ERROR "Includes that run back up the rooms (storage, annotator, uis, panels, application):\n  ${text}")
endif()
