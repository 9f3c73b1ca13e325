# The equaliser manager on a window of the main window's layouts, driven through the
# toolkit's test driver on the simulated processor.
zivra_add_test(core_main_window_tests THREADED
  SOURCES main_test_window.cpp main_layout_test.cpp main_render_test.cpp connection_test.cpp plug_reset_test.cpp equalizer_view_test.cpp binding_test.cpp device_values_test.cpp refresh_test.cpp ui_task_test.cpp
  LIBS zivra_app_dispatch zivra_core zivra_shell zivra_skin zivra_device zivra_sim Qt6::Widgets PkgConfig::PUGIXML)
target_compile_definitions(core_main_window_tests PRIVATE ZIVRA_SKIN_SOURCE_DIR="${ZIVRA_SKIN_SOURCE_DIR}")
