# SPDX-License-Identifier: MIT
# Stand-in file-dialog libraries for the window's tests: one with both exports, one with
# only the Open export, and a decoy planted where the program must never look for it.
set(BRIVO_TESTLIB_DIR ${CMAKE_CURRENT_BINARY_DIR}/testlib)
foreach(kind full openonly decoy)
  add_library(gsgetfile_${kind} MODULE tests/app/testlib/gsgetfile_${kind}.cpp)
  target_include_directories(gsgetfile_${kind} PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/src)
  set_target_properties(gsgetfile_${kind} PROPERTIES
    OUTPUT_NAME gsgetfile
    LIBRARY_OUTPUT_DIRECTORY ${BRIVO_TESTLIB_DIR}/${kind}
    RUNTIME_OUTPUT_DIRECTORY ${BRIVO_TESTLIB_DIR}/${kind})
  brivo_warnings(gsgetfile_${kind})
  # Unique symbols (from inline variables in the headers) would pin the library in memory.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(gsgetfile_${kind} PRIVATE -fno-gnu-unique)
  endif()
  add_dependencies(brivo_ui_tests gsgetfile_${kind})
endforeach()
target_compile_definitions(brivo_ui_tests PRIVATE BRIVO_TESTLIB_DIR="${BRIVO_TESTLIB_DIR}")
target_link_libraries(brivo_ui_tests PRIVATE ${CMAKE_DL_LIBS})

# The library tests once more with the decoy in the working directory and on the library path.
add_test(NAME FileDialogLibraryHostileEnvironment
  COMMAND brivo_ui_tests --gtest_filter=FileDialogLibraryTest.*
  WORKING_DIRECTORY ${BRIVO_TESTLIB_DIR}/decoy)
set_tests_properties(FileDialogLibraryHostileEnvironment PROPERTIES
  ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LD_LIBRARY_PATH=${BRIVO_TESTLIB_DIR}/decoy;PATH=${BRIVO_TESTLIB_DIR}/decoy;BRIVO_TEST_DATA=${CMAKE_CURRENT_SOURCE_DIR}/tests/data;${BRIVO_TEST_LOCAL_ENV}")
