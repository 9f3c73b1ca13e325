# The dialogs through the test driver on the simulated processor.
set(_dlg_libs zivra_dialogs zivra_sim zivra_skin Qt6::Widgets)
zivra_add_test(value_dialog_tests SOURCES value_dialogs_test.cpp LIBS ${_dlg_libs})
zivra_add_test(mixer_dialog_tests SOURCES mixer_test.cpp LIBS ${_dlg_libs})
zivra_add_test(auto_cal_dialog_tests THREADED SOURCES auto_cal_test.cpp LIBS ${_dlg_libs})
zivra_add_test(render_dialog_pictures_tests SOURCES render_test.cpp LIBS ${_dlg_libs})
target_compile_definitions(render_dialog_pictures_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
zivra_add_test(dialog_controls_look_tests SOURCES controls_look_test.cpp LIBS ${_dlg_libs})
target_compile_definitions(dialog_controls_look_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
