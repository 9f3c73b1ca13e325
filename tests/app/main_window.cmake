# The main window, its start-up and shutdown, device and display events and dispatch.
zivra_add_test(instance_lock_tests SOURCES instance_lock_test.cpp LIBS zivra_platform zivra_platform_hid_monitor)
zivra_add_test(main_wnd_tests THREADED
  SOURCES main_wnd_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim zivra_platform_hid_monitor Qt6::Widgets)
zivra_add_test(main_wnd_look_tests THREADED
  SOURCES main_wnd_look_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
zivra_add_test(main_wnd_run_tests THREADED
  SOURCES main_wnd_run_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets Qt6::Gui)
zivra_add_test(main_wnd_dispatch_tests THREADED
  SOURCES main_wnd_dispatch_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
zivra_add_test(main_wnd_render_tests
  SOURCES main_wnd_render_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
target_compile_definitions(main_wnd_render_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
zivra_add_test(layout_failure_tests THREADED
  SOURCES layout_failure_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets Qt6::Gui)
zivra_add_test(main_lost_processor_tests THREADED
  SOURCES main_lost_processor_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
zivra_add_test(dpi_small_screen_tests
  SOURCES dpi_small_screen_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
