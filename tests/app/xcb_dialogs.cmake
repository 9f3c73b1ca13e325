# Dialogs on a virtual X display; the suite starts its own Xvfb and skips without one.
pkg_check_modules(XCB REQUIRED IMPORTED_TARGET xcb)
zivra_add_test(xcb_dialogs_tests SOURCES xcb_dialogs_test.cpp LIBS zivra_shell zivra_dialogs zivra_skin Qt6::Widgets PkgConfig::XCB)
