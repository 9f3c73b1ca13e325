# Dialogs on a virtual X display; the suite starts its own Xvfb and skips without one.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
zivra_add_test(xcb_dialogs_tests SOURCES xcb_dialogs_test.cpp LIBS zivra_shell zivra_dialogs zivra_skin Qt6::Widgets PkgConfig::XCB)
# The main window on a virtual X display of a laptop's size; it starts its own Xvfb too.
zivra_add_test(xcb_main_window_tests
  SOURCES xcb_main_window_test.cpp
  LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets PkgConfig::XCB)
