# Runs tolvane-snapshot into a fresh directory and checks what it wrote:
# four pages, each an image and a description of the page's controls.
#   cmake -DTOOL=<tolvane-snapshot> -DDIR=<scratch dir> -P snapshot_run.cmake
file(REMOVE_RECURSE ${DIR} ${DIR}-runtime)
file(MAKE_DIRECTORY ${DIR} ${DIR}-runtime)
# a private runtime directory, as a desktop session has, so that Qt has
# nothing to complain about but the program itself
file(CHMOD ${DIR}-runtime PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "tolvane-snapshot failed (${rc}): ${err}")
endif()
# a good run is silent: no warning of Qt's or of the program's
if(NOT err STREQUAL "")
  message(FATAL_ERROR "tolvane-snapshot wrote on its error output:\n${err}")
endif()
set(tabs "~System" "~Memory" "~Local" "~Remote")
set(dialogs 1000 2000 3000 4000)
foreach(n 1 2 3 4)
  if(NOT EXISTS ${DIR}/page${n}.png)
    message(FATAL_ERROR "page${n}.png missing")
  endif()
  file(READ ${DIR}/page${n}.json json)
  string(JSON page ERROR_VARIABLE jerr GET "${json}" page)
  if(jerr)
    message(FATAL_ERROR "page${n}.json: ${jerr}")
  endif()
  math(EXPR i "${n} - 1")
  list(GET tabs ${i} tab)
  string(JSON gotTab GET "${json}" tab)
  string(JSON cx GET "${json}" window cx)
  string(JSON cy GET "${json}" window cy)
  string(JSON id0 GET "${json}" controls 0 id)
  string(JSON cls0 GET "${json}" controls 0 class)
  string(JSON text0 GET "${json}" controls 0 text)
  string(JSON count LENGTH "${json}" controls)
  if(NOT page EQUAL n OR NOT gotTab STREQUAL tab OR NOT cx EQUAL 570 OR NOT cy EQUAL 479
     OR NOT id0 EQUAL 2 OR NOT cls0 STREQUAL "button" OR NOT text0 STREQUAL "Cancel"
     OR count LESS 3)
    message(FATAL_ERROR "page${n}.json: unexpected contents:\n${json}")
  endif()
endforeach()
# a display that is named but cannot be opened, X or Wayland: drawn off the
# screen
foreach(display "DISPLAY=/nonexistent-tolvane/X0:0;--unset=WAYLAND_DISPLAY"
                "WAYLAND_DISPLAY=nonexistent-tolvane-wayland;--unset=DISPLAY")
  file(REMOVE_RECURSE ${DIR}-stale)
  file(MAKE_DIRECTORY ${DIR}-stale)
  execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM ${display}
                          XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}-stale
                  RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "with ${display}, tolvane-snapshot failed (${rc}): ${err}")
  endif()
  foreach(n 1 2 3 4)
    if(NOT EXISTS ${DIR}-stale/page${n}.png OR NOT EXISTS ${DIR}-stale/page${n}.json)
      message(FATAL_ERROR "with ${display}, page${n} is missing")
    endif()
  endforeach()
endforeach()
# a directory that is not there yet is made; one whose parent is missing,
# or a file that is not a directory, is refused with a message
file(REMOVE_RECURSE ${DIR}-new)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}-new
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}-new/page4.json)
  message(FATAL_ERROR "a directory that did not exist was not made and written (${rc}): ${err}")
endif()
foreach(bad ${DIR}-new/no/such ${DIR}-new/page1.json)
  execute_process(COMMAND ${TOOL} ${bad} RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^tolvane-snapshot: ${bad}: ")
    message(FATAL_ERROR "${bad} was not refused with a message (${rc}): ${err}")
  endif()
endforeach()
# more than one directory is a typing error too
execute_process(COMMAND ${TOOL} ${DIR}-new ${DIR}-new RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 60)
if(NOT rc EQUAL 2 OR NOT err MATCHES "^usage: tolvane-snapshot DIR")
  message(FATAL_ERROR "two directories were not refused with the usage (${rc}): ${err}")
endif()
# a page that cannot be written (a directory stands in its place) fails the
# run, with a message that names it
file(REMOVE_RECURSE ${DIR}-blocked)
file(MAKE_DIRECTORY ${DIR}-blocked/page3.json/kept)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}-blocked
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(rc EQUAL 0 OR NOT err MATCHES "tolvane-snapshot: cannot write [^\n]*-blocked/page3.json")
  message(FATAL_ERROR "a page that could not be written did not fail the run (${rc}): ${err}")
endif()
