# The rooms of the source, each one static library. A room's headers are found
# only by the rooms that link it: its include folder in the build tree holds a
# single link, to the room itself, so that an include of "terminal/..." from
# dos/ finds no file and the build fails. tests/rooms/check_rooms.py reads the
# same calls and holds every include to them, the platform headers included.
#
#   zop_room(NAME USES room... HEADERS header... SOURCES file...)
#
# NAME is the room's folder from the top of the source; a room inside another
# (terminal/screen) is a library of its own, zop_terminal_screen, and its
# include folder holds only it.
#
# USES names the rooms below it that NAME may include and links; HEADERS the
# platform headers it may include besides the C++ standard library's (ANY:
# every header, for a room that realises the machine on a platform).
#
# A room that is a program of its own (web/, the page's main) says the same
# with zop_room_program(NAME TARGET target USES ... HEADERS ...).

# The include folder of a room: ZOP_ROOM_FOLDER, with its one link.
function(zop_room_folder name)
  string(REPLACE "/" "_" id ${name})
  set(root ${CMAKE_BINARY_DIR}/rooms/${id})
  get_filename_component(parent ${root}/${name} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${name} ${root}/${name} SYMBOLIC)
  set(ZOP_ROOM_FOLDER ${root} PARENT_SCOPE)
endfunction()

function(zop_room name)
  cmake_parse_arguments(ROOM "" "" "USES;HEADERS;SOURCES" ${ARGN})
  zop_room_folder(${name})
  list(TRANSFORM ROOM_SOURCES PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  list(TRANSFORM ROOM_USES REPLACE "/" "_")
  list(TRANSFORM ROOM_USES PREPEND zop_)
  string(REPLACE "/" "_" target zop_${name})
  add_library(${target} STATIC ${ROOM_SOURCES})
  target_include_directories(${target} PUBLIC ${ZOP_ROOM_FOLDER})
  target_link_libraries(${target} PUBLIC ${ROOM_USES} PRIVATE zop_warnings zop_no_cxx_runtime)
  # Whole paths, so that the fuzz targets and the checks can build the same
  # sources again: zop_room_sources(VARIABLE room...) gathers them.
  set_property(GLOBAL PROPERTY ZOP_ROOM_SOURCES_${name} ${ROOM_SOURCES})
endfunction()

function(zop_room_sources variable)
  set(sources)
  foreach(room ${ARGN})
    get_property(room_sources GLOBAL PROPERTY ZOP_ROOM_SOURCES_${room})
    list(APPEND sources ${room_sources})
  endforeach()
  set(${variable} ${sources} PARENT_SCOPE)
endfunction()

function(zop_room_program name)
  cmake_parse_arguments(ROOM "" "TARGET" "USES;HEADERS" ${ARGN})
  zop_room_folder(${name})
  list(TRANSFORM ROOM_USES REPLACE "/" "_")
  list(TRANSFORM ROOM_USES PREPEND zop_)
  target_include_directories(${ROOM_TARGET} PRIVATE ${ZOP_ROOM_FOLDER})
  target_link_libraries(${ROOM_TARGET} PRIVATE ${ROOM_USES} zop_warnings zop_no_cxx_runtime)
endfunction()
