# Live editing of the main window's values: text parsing and stepping.
zivra_add_test(core_value_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/eq_value_text_test.cpp
  LIBS zivra_core)
