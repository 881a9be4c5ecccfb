# CMake generated Testfile for 
# Source directory: /work/wt-45/docs/manual
# Build directory: /work/wt-45/build-asan/docs/manual
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
add_test([=[docs_manual_pdf]=] "/usr/bin/cmake" "-DPDF=/work/wt-45/build-asan/src/Руководство пользователя.pdf" "-DMIN_PAGES=12" "-P" "/work/wt-45/docs/manual/checkpdf.cmake")
set_tests_properties([=[docs_manual_pdf]=] PROPERTIES  _BACKTRACE_TRIPLES "/work/wt-45/docs/manual/CMakeLists.txt;23;add_test;/work/wt-45/docs/manual/CMakeLists.txt;0;")
