# The pop-up menus through the test driver, on the real skin and the simulated processor.
if(TARGET zivra_app_menus)
  zivra_add_test(popup_menu_tests SOURCES popup_menus_test.cpp LIBS zivra_app_menus zivra_sim zivra_skin Qt6::Widgets)
  target_compile_definitions(popup_menu_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
endif()
if(TARGET zivra_app_menus AND TARGET zivra_app_mainwnd)
  zivra_add_test(main_menu_tests THREADED
    SOURCES main_menus_test.cpp
    LIBS zivra_app_mainwnd zivra_skin zivra_device zivra_sim zivra_platform_devevents_sim Qt6::Widgets)
endif()
