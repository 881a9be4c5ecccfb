# CMake generated Testfile for 
# Source directory: /work/wt-45
# Build directory: /work/wt-45/build-asan
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
subdirs("src")
subdirs("docs/manual")
subdirs("tests")
subdirs("bench")
