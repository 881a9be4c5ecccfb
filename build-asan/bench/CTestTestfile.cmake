# CMake generated Testfile for 
# Source directory: /work/wt-45/bench
# Build directory: /work/wt-45/build-asan/bench
# 
# This file includes the relevant testing commands required for 
# testing this directory and lists subdirectories to be tested as well.
