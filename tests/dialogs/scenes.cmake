# The scene dialog, the name entry, the loading box and the scene menu's file entries on
# the simulated processor, through the real skin and the toolkit's test driver.
zivra_add_test(dialogs_scene_tests THREADED
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_dialog_test.cpp ${CMAKE_CURRENT_LIST_DIR}/profile_menu_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/core/main_test_window.cpp
  LIBS zivra_app_dispatch zivra_dialogs zivra_core zivra_shell zivra_skin zivra_device zivra_sim Qt6::Widgets)
target_include_directories(dialogs_scene_tests PRIVATE ${PROJECT_SOURCE_DIR})

# Pictures of the scene dialog, the name entry and the loading box.
zivra_add_test(render_scene_dialogs_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_scene_dialogs_test.cpp
  LIBS zivra_dialogs zivra_core zivra_shell zivra_skin zivra_device zivra_sim Qt6::Widgets)
target_include_directories(render_scene_dialogs_tests PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_definitions(render_scene_dialogs_tests PRIVATE ZIVRA_RENDER_DIR="${CMAKE_CURRENT_BINARY_DIR}/renders")
