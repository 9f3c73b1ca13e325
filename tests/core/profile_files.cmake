# The profile files and their Base64 names (no device, no windows).
zivra_add_test(core_profile_files_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/profile_files_test.cpp
  LIBS zivra_core)
