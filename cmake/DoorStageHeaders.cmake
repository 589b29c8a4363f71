# Stages the public headers as they are installed (cmake -P, at build time):
#   -DSOURCE_DIR=the tree  -DOUTPUT_DIR=build/public  -DROOTS=the roots (globs)
# Starts from the roots and follows every quoted include; each header found is
# copied to OUTPUT_DIR/include/door/... with its framework includes spelled as
# installed ("platform/files.h" becomes "door/platform/files.h"), and
# OUTPUT_DIR/headers.txt lists them, one "tree path|installed path" a line.
# A file is rewritten only when its text changes; a staged header that is no
# longer public is removed.

cmake_policy(VERSION 3.20)

# Where a header of the tree is installed, under include/.
function(installed_path header out)
  if(header MATCHES "^door/")
    set(${out} ${header} PARENT_SCOPE)
  elseif(header MATCHES "^(platform|dropfile|testing)/")
    set(${out} door/${header} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(pending "")
foreach(root IN LISTS ROOTS)
  file(GLOB found RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${root})
  # What the framework's own tests share is not the framework.
  list(FILTER found EXCLUDE REGEX "_test_support\\.h$")
  if(NOT found)
    message(FATAL_ERROR "No public header matches ${root}")
  endif()
  list(APPEND pending ${found})
endforeach()

set(public "")
while(pending)
  list(POP_FRONT pending header)
  if(header IN_LIST public)
    continue()
  endif()
  list(APPEND public ${header})
  file(STRINGS ${SOURCE_DIR}/${header} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
    installed_path(${included} target)
    if(NOT target OR NOT EXISTS ${SOURCE_DIR}/${included})
      message(FATAL_ERROR "${header}, a public header of the framework, includes "
                          "\"${included}\", which is not a header of the framework")
    endif()
    list(APPEND pending ${included})
  endforeach()
endwhile()
list(SORT public)

set(listing "")
set(staged "")
foreach(header IN LISTS public)
  installed_path(${header} target)
  file(READ ${SOURCE_DIR}/${header} text)
  string(REGEX REPLACE "#([ \t]*)include([ \t]*)\"(platform|dropfile|testing)/"
                       "#\\1include\\2\"door/\\3/" text "${text}")
  set(out ${OUTPUT_DIR}/include/${target})
  set(old "")
  if(EXISTS ${out})
    file(READ ${out} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${out} "${text}")
  endif()
  list(APPEND staged ${out})
  string(APPEND listing "${header}|${target}\n")
endforeach()

file(GLOB_RECURSE present ${OUTPUT_DIR}/include/*)
foreach(file IN LISTS present)
  if(NOT file IN_LIST staged)
    file(REMOVE ${file})
  endif()
endforeach()

set(old "")
if(EXISTS ${OUTPUT_DIR}/headers.txt)
  file(READ ${OUTPUT_DIR}/headers.txt old)
endif()
if(NOT old STREQUAL listing)
  file(WRITE ${OUTPUT_DIR}/headers.txt "${listing}")
endif()
