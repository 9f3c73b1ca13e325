# The output link selection dialog on the real skin.
zivra_add_test(link_sel_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/link_sel_test.cpp
  LIBS zivra_dialogs zivra_skin Qt6::Widgets)
target_compile_definitions(link_sel_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
