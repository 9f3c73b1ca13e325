# Live editing of the main window's values: text parsing and stepping.
zivra_add_test(core_value_text_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/eq_value_text_test.cpp
  LIBS zivra_core)

# The live-editing operations on a window of the main window's layouts, driven through
# the toolkit's test driver on the simulated processor.
zivra_add_test(core_live_edit_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/main_test_window.cpp ${CMAKE_CURRENT_LIST_DIR}/live_edit_window.cpp
          ${CMAKE_CURRENT_LIST_DIR}/live_band_test.cpp ${CMAKE_CURRENT_LIST_DIR}/live_crossover_level_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/live_outputs_test.cpp ${CMAKE_CURRENT_LIST_DIR}/live_render_test.cpp
  LIBS zivra_app_dispatch zivra_core zivra_dialogs zivra_shell zivra_skin zivra_device zivra_sim Qt6::Widgets)
target_compile_definitions(core_live_edit_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
