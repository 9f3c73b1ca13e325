# Live editing through the program's main window.
zivra_add_test(live_edit_main_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/live_edit_main_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
target_compile_definitions(live_edit_main_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
