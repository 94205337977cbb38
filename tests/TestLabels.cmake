# SPDX-License-Identifier: GPL-3.0-or-later
# Read by CTest with the tests of a program (tests/CMakeLists.txt, tracinor_test_program):
#
#   tracinor_label_tests(PROGRAM LABEL [OTHER-LABEL PATTERN]...)
#
# Gives each test listed in PROGRAM_TESTS one label: the OTHER-LABEL of the first PATTERN (a
# regular expression) its name matches, else LABEL. CTest adds together the labels of every
# setting, so each test's label is set once. A pattern that matches none of the tests is
# reported, since a renamed or moved test would fall back to LABEL unseen.
function(tracinor_label_tests program label)
  set(pairs ${ARGN})
  set(tests ${${program}_TESTS})
  set(labels)
  foreach(test IN LISTS tests)
    set(chosen ${label})
    set(rest ${pairs})
    while(rest)
      list(POP_FRONT rest other pattern)
      if(test MATCHES "${pattern}")
        set(chosen ${other})
        break()
      endif()
    endwhile()
    list(APPEND tests_${chosen} ${test})
    list(APPEND labels ${chosen})
  endforeach()
  list(REMOVE_DUPLICATES labels)
  foreach(chosen IN LISTS labels)
    set_tests_properties(${tests_${chosen}} PROPERTIES LABELS ${chosen})
  endforeach()
  set(rest ${pairs})
  while(rest)
    list(POP_FRONT rest other pattern)
    set(found FALSE)
    foreach(test IN LISTS tests)
      if(test MATCHES "${pattern}")
        set(found TRUE)
        break()
      endif()
    endforeach()
    if(NOT found)
      message(WARNING "tests/CMakeLists.txt: no test of ${program} matches the ${other} pattern "
        "${pattern}")
    endif()
  endwhile()
endfunction()
