# The layer check checked: a small source tree with one include per file, each row stating whether the
# real rules (cmake/layers.txt) allow it; the check must report exactly the rows that break them.
#
#   cmake -DWORK_DIR=<empty scratch dir> -DRULES=<cmake/layers.txt> -P cmake/LayerCheckSelfTest.cmake

cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/LayerCheck.cmake")

if(NOT WORK_DIR OR NOT RULES)
  message(FATAL_ERROR "usage: cmake -DWORK_DIR=<dir> -DRULES=<file> -P ${CMAKE_CURRENT_LIST_FILE}")
endif()

# <file> | <include line> | ok or bad
set(rows
  "core/a.cpp|#include \"core/b.h\"|ok"
  "core/c.cpp|#include \"bus/busprot.h\"|bad"
  "core/d.h|#include <QtGlobal>|ok"
  "core/e.cpp|#include \"e.moc\"|ok"
  "core/f.cpp|#include \"../shell/x.h\"|bad"
  "core/g.cpp|  #  include <sim/simwire.h>|bad"
  "bus/a.cpp|#include \"core/b.h\"|ok"
  "bus/b.cpp|#include \"ebusdriver/ebus32api.h\"|ok"
  "bus/c.cpp|#include \"ebusdriver/ebusengine.h\"|bad"
  "bus/d.cpp|#include \"shell/mainform.h\"|bad"
  "bus/e.cpp|#include \"sim/simwire.h\"|bad"
  "shell/a.cpp|#include \"bus/busprot.h\"|ok"
  "shell/b.cpp|#include \"devices/infonumber/w.h\"|bad"
  "shell/c.cpp|#include \"logger/l.h\"|bad"
  "devices/infonumber/a.cpp|#include \"shell/mainform.h\"|ok"
  "devices/infonumber/b.cpp|#include \"devices/infonumber/sub/w.h\"|ok"
  "devices/infonumber/c.cpp|#include \"devices/eeprom/w.h\"|bad"
  "devices/infonumber/d.cpp|#include \"devices/infonumber/vtk570hld500/w.h\"|ok"
  "devices/infonumber/core/a.cpp|#include \"devices/infonumber/core/w.h\"|ok"
  "devices/infonumber/core/b.cpp|#include \"devices/infonumber/vtk570hld500/w.h\"|bad"
  "devices/infonumber/core/c.cpp|#include \"devices/infonumber/w.h\"|bad"
  "devices/infonumber/vtk570hld500/a.cpp|#include \"devices/infonumber/core/w.h\"|ok"
  "devices/infonumber/vtk570hld500/b.cpp|#include \"devices/infonumber/mrq/w.h\"|bad"
  "devices/infonumber/vtk570hld500/c.cpp|#include \"devices/infonumber/w.h\"|bad"
  "devices/infonumber/mrq/a.cpp|#include \"devices/infonumber/core/w.h\"|ok"
  "devices/infonumber/mrq/b.cpp|#include \"devices/infonumber/vtk570hld500/w.h\"|bad"
  "devices/infonumber/mrq/c.cpp|#include \"devices/infonumber/w.h\"|bad"
  "devices/infonumber/core/d.cpp|#include \"devices/infonumber/mrq/w.h\"|bad"
  "devices/eeprom/a.cpp|#include \"tools/t.h\"|bad"
  "devices/other/a.cpp|#include \"core/b.h\"|bad"
  "logger/a.cpp|#include \"shell/mainform.h\"|ok"
  "logger/b.cpp|#include \"app/x.h\"|bad"
  "logger/c.cpp|#include \"tools/t.h\"|bad"
  "tools/a.cpp|#include \"logger/l.h\"|ok"
  "tools/b.cpp|#include \"tests/support/scriptedprompts.h\"|bad"
  "app/a.cpp|#include \"devices/eeprom/w.h\"|ok"
  "app/b.cpp|#include \"tools/t.h\"|ok"
  "app/c.cpp|#include \"sim/simulator.h\"|bad"
  "sim/a.cpp|#include \"core/func.h\"|ok"
  "sim/b.cpp|#include \"bus/chipcomcrc.h\"|bad"
  "ebusdriver/a.cpp|#include \"ebusdriver/ebuswire.h\"|ok"
  "ebusdriver/b.cpp|#include \"core/b.h\"|bad"
  "tests/bus/a.cpp|#include \"app/x.h\"|ok"
  "tests/shell/b.cpp|#include \"rig.h\"|ok"
  "bench/a.cpp|#include \"shell/mainform.h\"|ok"
  "fuzz/a.cpp|#include \"core/b.h\"|ok"
  "newlib/a.cpp|#include \"core/b.h\"|bad"
)

file(REMOVE_RECURSE "${WORK_DIR}")
set(expected "")
foreach(row IN LISTS rows)
  string(REPLACE "|" ";" fields "${row}")
  list(GET fields 0 path)
  list(GET fields 1 line)
  list(GET fields 2 verdict)
  file(WRITE "${WORK_DIR}/${path}" "// fixture\n${line}\n")
  if(verdict STREQUAL "bad")
    list(APPEND expected "${path}")
  endif()
endforeach()
# A build folder inside the tree is not read.
file(WRITE "${WORK_DIR}/build-x/CMakeCache.txt" "")
file(WRITE "${WORK_DIR}/build-x/gen/moc.cpp" "#include \"app/x.h\"\n")

varnik_layer_violations("${WORK_DIR}" "${RULES}" "" violations)
set(reported "")
foreach(v IN LISTS violations)
  string(REGEX REPLACE ":[0-9]+: .*" "" path "${v}")
  list(APPEND reported "${path}")
  if(NOT v MATCHES "^[^:]+:2: " AND NOT v MATCHES "no layer rule")
    message(SEND_ERROR "wrong line number: ${v}")
  endif()
endforeach()
list(SORT expected)
list(SORT reported)
if(NOT reported STREQUAL expected)
  string(REPLACE ";" "\n  " e "${expected}")
  string(REPLACE ";" "\n  " r "${reported}")
  string(REPLACE ";" "\n  " all "${violations}")
  message(FATAL_ERROR "expected to be reported:\n  ${e}\nreported:\n  ${r}\nmessages:\n  ${all}")
endif()
list(LENGTH expected count)
message(STATUS "${count} wrong includes among the fixtures reported, nothing else")
