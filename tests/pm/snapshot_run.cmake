# Runs tolvane-snapshot into a fresh directory and checks what it wrote:
# four pages, each an image and a description of the page's controls.
# With RUN, scripts/run too: it captures when there is no display, or when
# the display named cannot be opened.
#   cmake -DTOOL=<tolvane-snapshot> -DDIR=<scratch dir> [-DRUN=<scripts/run>]
#         -P snapshot_run.cmake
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
# without a display, a desktop's platform theme named in the environment
# is left out: the gtk3 one would end the run for want of a display
file(REMOVE_RECURSE ${DIR}-theme)
file(MAKE_DIRECTORY ${DIR}-theme)
execute_process(COMMAND ${CMAKE_COMMAND} -E env --unset=QT_QPA_PLATFORM --unset=DISPLAY
                        --unset=WAYLAND_DISPLAY QT_QPA_PLATFORMTHEME=gtk3
                        XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}-theme
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(NOT rc EQUAL 0 OR NOT EXISTS ${DIR}-theme/page4.json)
  message(FATAL_ERROR "with the gtk3 platform theme, tolvane-snapshot failed (${rc}): ${err}")
endif()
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
# so is an option it does not know; it makes no directory of that name
foreach(opt -x --output -)
  execute_process(COMMAND ${TOOL} ${opt} WORKING_DIRECTORY ${DIR}-new RESULT_VARIABLE rc
                  ERROR_VARIABLE err TIMEOUT 60)
  if(NOT rc EQUAL 2 OR NOT err MATCHES "^usage: tolvane-snapshot DIR" OR EXISTS ${DIR}-new/${opt})
    message(FATAL_ERROR "${opt} was not refused with the usage (${rc}): ${err}")
  endif()
endforeach()
# a page that cannot be written (a directory stands in its place) fails the
# run, with a message that names it
file(REMOVE_RECURSE ${DIR}-blocked)
file(MAKE_DIRECTORY ${DIR}-blocked/page3.json/kept)
execute_process(COMMAND ${CMAKE_COMMAND} -E env XDG_RUNTIME_DIR=${DIR}-runtime ${TOOL} ${DIR}-blocked
                RESULT_VARIABLE rc ERROR_VARIABLE err TIMEOUT 120)
if(rc EQUAL 0 OR NOT err MATCHES "tolvane-snapshot: cannot write [^\n]*-blocked/page3.json")
  message(FATAL_ERROR "a page that could not be written did not fail the run (${rc}): ${err}")
endif()
# scripts/run, in a tree of its own whose build steps, program and tool
# only tell that they ran: the program ends with TOLV_RC; the tool writes
# page1.png
if(RUN)
  set(tree ${DIR}-run)
  file(REMOVE_RECURSE ${tree})
  file(WRITE ${tree}/scripts/deps.sh "#!/bin/sh\n")
  file(WRITE ${tree}/bin/cmake "#!/bin/sh\n")
  file(WRITE ${tree}/build/tolvane "#!/bin/sh\necho program >>\"$(dirname \"$0\")/ran\"\nexit \"$TOLV_RC\"\n")
  file(WRITE ${tree}/build/tools/tolvane-snapshot "#!/bin/sh\necho captured >\"$1/page1.png\"\n")
  file(COPY ${RUN} DESTINATION ${tree}/scripts)
  foreach(f scripts/deps.sh bin/cmake build/tolvane build/tools/tolvane-snapshot)
    file(CHMOD ${tree}/${f} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
  endforeach()
  # display settings; the program's exit status; whether it ran, whether the
  # pages were captured, and the script's exit status
  set(cases "--unset=DISPLAY|--unset=WAYLAND_DISPLAY,0,no,yes,0"
            "DISPLAY=:97|--unset=WAYLAND_DISPLAY,0,yes,no,0"
            "DISPLAY=:97|--unset=WAYLAND_DISPLAY,1,yes,yes,0"
            "WAYLAND_DISPLAY=w97|--unset=DISPLAY,1,yes,yes,0"
            "DISPLAY=:97|--unset=WAYLAND_DISPLAY,3,yes,no,3")
  foreach(row IN LISTS cases)
    string(REPLACE "," ";" fields "${row}")
    list(GET fields 0 display)
    string(REPLACE "|" ";" display "${display}")
    list(GET fields 1 programRc)
    list(GET fields 2 wantRan)
    list(GET fields 3 wantCaptured)
    list(GET fields 4 wantRc)
    file(REMOVE_RECURSE ${tree}/snapshot ${tree}/build/ran)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${display} TOLV_RC=${programRc}
                            "PATH=${tree}/bin:$ENV{PATH}" bash ${tree}/scripts/run
                    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 60)
    set(ran no)
    set(captured no)
    if(EXISTS ${tree}/build/ran)
      set(ran yes)
    endif()
    if(EXISTS ${tree}/snapshot/page1.png)
      set(captured yes)
      if(NOT out MATCHES "captured as ${tree}/snapshot/page1.png")
        message(FATAL_ERROR "scripts/run (${row}) did not say where it captured: ${out}")
      endif()
    endif()
    if(NOT rc EQUAL wantRc OR NOT ran STREQUAL wantRan OR NOT captured STREQUAL wantCaptured)
      message(FATAL_ERROR "scripts/run (${row}): exit ${rc}, program ran: ${ran}, captured: "
                          "${captured}; wanted ${wantRc}, ${wantRan}, ${wantCaptured}\n${out}${err}")
    endif()
  endforeach()
endif()
