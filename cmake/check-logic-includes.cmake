# Run as a script: cmake -DLIST=<file> [-DSTAMP=<file>] -P check-logic-includes.cmake
# LIST names one file of the logic library a line. A file that includes a
# header of a Qt module other than Qt Core by its module's folder
# (<QtGui/QColor>, <QtWidgets/QWidget>) fails the check: the include path
# of the logic library reaches those folders, so its compiler alone would
# let them through. The stamp is written when every file passes.

if(NOT DEFINED LIST)
  message(FATAL_ERROR "check-logic-includes: LIST is not given")
endif()
file(STRINGS "${LIST}" _files)
set(_refused)
foreach(_file ${_files})
  file(STRINGS "${_file}" _lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]Qt[A-Za-z0-9]+/")
  foreach(_line ${_lines})
    if(NOT _line MATCHES "[<\"]QtCore/")
      string(STRIP "${_line}" _line)
      string(APPEND _refused "\n  ${_file}: ${_line}")
    endif()
  endforeach()
endforeach()
if(_refused)
  message(FATAL_ERROR "A file of kirela_logic includes a header beyond Qt Core "
    "(the file goes to kirela_ui, or the include goes):${_refused}")
endif()
if(DEFINED STAMP)
  file(TOUCH "${STAMP}")
endif()
